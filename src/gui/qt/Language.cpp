#include "Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>

bool UseQtTranslation(const QString& language) {
    static QPointer<QTranslator> installed;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    delete installed.data(); // a deleted translator takes itself out of the application
    installed = translator.release();
    installed->setParent(QCoreApplication::instance());
    return true;
}
