// The Qt widget behind a TRichEdit: a QTextEdit that keeps the layer's attributes on its text.
//
// Text in a Symbol-encoded font is shown with the Greek letters its Latin letters stand for, since
// no such font is installed here. The document holds the Greek letter, for that is what is
// painted, selected and copied; each such character remembers the Latin letter it was inserted as
// in its character format, so that everything that reads the text back (Lines(), Runs()) sees
// exactly the characters that were inserted. Keeping the Greek in the document rather than the
// Latin letter avoids drawing through a font that does not exist. The memory is per character
// (not per run), so it survives a run being split or partly reformatted.
#pragma once

#include "gui/RichEdit.h"

#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>

#include <functional>
#include <vector>

class QTextCursor;

class QtRichEdit final : public QTextEdit {
public:
    // The base font is left to SetBaseFont.
    QtRichEdit(QWidget* parent, const TRichEdit::Props& p);

    // The format of text where nothing else sets one becomes `defaults`, shown in `font`; all the
    // text and the insertion point take it.
    void SetBaseFont(const TFont& font, const TRichAttributes& defaults);

    TRichAttributes SelectionAttributes() const;
    DWORD SelectionDifferences() const;
    void ChangeSelection(const std::function<void(TRichAttributes&)>& change);
    void SetSelLength(int length);
    // The selection as inserted, and its replacement.
    QString SelectedSource() const;
    void ReplaceSelection(const QString& text);
    void AppendParagraph(const QString& text);
    int ParagraphCount() const;
    QString Paragraph(int index) const;
    std::vector<TRichRun> Runs() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // A stretch of the document with one character format: part of a fragment (shown as
    // `shown`), or a paragraph break.
    struct Piece {
        int pos;
        int len;
        QTextCharFormat format;
        bool paragraphBreak;
        QString shown;
    };
    template <class Visit> void walk(int start, int end, Visit visit) const;
    std::vector<Piece> piecesOf(int start, int end) const;
    // Attributes a character format stands for; the control's defaults fill whatever it lacks.
    TRichAttributes attributesOf(const QTextCharFormat& format) const;
    // The Qt character format that shows text with these attributes.
    QTextCharFormat formatFor(const TRichAttributes& attributes) const;
    template <class Change> void changeRange(int start, int end, Change change);
    void insertText(QTextCursor& c, const QString& text, const TRichAttributes& a);
    void insertChars(QTextCursor& c, const QString& text, const TRichAttributes& a);
    QString sourceText(int from, int to) const;

    // The format of text where nothing else sets one: the base font's.
    TRichAttributes defaults_;
    bool shown_ = false;
};
