#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtTranslations(QCoreApplication& app, const QLocale& locale)
{
    // Only Japanese: the program's own texts are Japanese only, and a third language beside them would
    // make a mixed window of its own.
    if (locale.language() != QLocale::Japanese)
        return false;
    auto* translator = new QTranslator(&app);
    // "qt_ja" gathers the modules' files (qtbase_ja and the rest Debian installs beside it).
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
