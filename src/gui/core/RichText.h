// The rich edit's character-format record on every platform: reading the attributes of a stretch
// of text into the record, and applying a record to attributes.
#pragma once

#include "gui/RichEdit.h"

// Fills `cf` (whose cbSize the caller checked) with `a`, the attributes of the selection's first
// character or of the insertion point, valid except for the CFM_ bits in `differing` (attributes
// that not the whole selection shares). Returns the mask of the members it filled.
DWORD FillCharFormat(CHARFORMAT& cf, const TRichAttributes& a, DWORD differing);

// The CFM_ bits of the attributes in which `a` and `b` differ.
DWORD AttributeDifferences(const TRichAttributes& a, const TRichAttributes& b);

// Changes in `a` what the record's mask names; a height below 1 twip is ignored.
void ApplyCharFormat(const CHARFORMAT& cf, TRichAttributes& a);

// "\r\n" and "\r" as "\n".
String NormalizedBreaks(String text);
