// Qt's own Japanese texts (standard dialogs, their buttons, the command line's help) for a Japanese
// locale, so nothing the toolkit draws stays in English beside the program's Japanese.
#pragma once

#include <QLocale>

class QCoreApplication;

// Installs the toolkit's translation for locale on app when locale is Japanese and the translation is
// installed (Debian's qt6-translations-l10n); true when one was installed. The translator lives as long
// as app.
bool installQtTranslations(QCoreApplication& app, const QLocale& locale);
