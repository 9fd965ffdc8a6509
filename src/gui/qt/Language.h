// The language of the texts Qt itself shows: context menus of text controls, standard buttons of
// message boxes, and the like.
#pragma once

#include <QString>

// Shows Qt's own texts in `language` (an ISO 639 code such as "pl"), whatever the user's locale,
// from Qt's translation installed with Qt (qtbase_<language>.qm in Qt's translations folder).
// Returns false and changes nothing when that translation is missing; a later successful call
// replaces the language set before. Needs the application object.
bool UseQtTranslation(const QString& language);
