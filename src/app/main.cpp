// Starts Tremvale: reads the command line, then opens the one window with the files it names.
#include "intake/dropintake.h"
#include "window/form1.h"
#include "window/qttranslations.h"
#include "window/terminationsignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

namespace {

void describeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral(u"WAVファイルを並べて、音声だけのDVD-Videoのプロジェクトファイルを作成します。\n"
                       u"FLAC・AIFF・W64やキューシート付きのCDイメージは、DVD-Videoの形式に変換します"
                       u"(ステータスバーの「変換...」、Ctrl+D)。\n"
                       u"「DVDを作成...」(Ctrl+E)で、VIDEO_TSフォルダとISOイメージを作り、音声を元の曲と照合します。\n"
                       u"ISOイメージは、書き込みソフトで「イメージとして」DVD-Rに書き込んでください。"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral(u"files"),
        QStringLiteral(u"一覧に加えるWAVファイル(またはフォルダ)。ウィンドウへのドロップと同じく"
                       u"、この順に加えます。FLACやキューシートは変換を勧めます。"),
        QStringLiteral(u"[WAVファイル...]"));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral(u"tremvale"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TREMVALE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(TREMVALE_APP_ID));

    // --help and --version are answered before the window system is reached, so they work without
    // a display too. A command line this cannot read (one with the toolkit's own options, such as
    // -platform) is read again below, once the application has taken those options out.
    {
        QStringList arguments;
        for (int k = 0; k < argc; ++k)
            arguments.append(QString::fromLocal8Bit(argv[k]));
        QCommandLineParser early;
        describeCommandLine(early);
        if (early.parse(arguments) &&
            (early.isSet(QStringLiteral(u"help")) || early.isSet(QStringLiteral(u"version")))) {
            QCoreApplication information(argc, argv); // gives the usage line the program's name
            // The toolkit's lines of the help are translated as the options are described: described
            // again once the translation is in.
            installQtTranslations(information, QLocale::system());
            QCommandLineParser answer;
            describeCommandLine(answer);
            answer.process(information); // prints and exits
        }
    }

    QApplication app(argc, argv);
    installQtTranslations(app, QLocale::system());
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(TREMVALE_APP_ID)));
    QCommandLineParser parser;
    describeCommandLine(parser);
    parser.process(app);

    // A logout's SIGTERM or a terminal's Ctrl+C ends the program as closing it would: the window and
    // any run it holds are destroyed in order, and a run's work folder goes with it.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, &QCoreApplication::quit);
    Form1 window(QCoreApplication::applicationDirPath(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    window.show();
    // Taken once the window is up, as a drop would be: its messages then have a window to stand on.
    const QStringList files = commandLinePaths(parser.positionalArguments(), QDir::currentPath());
    if (!files.isEmpty())
        QTimer::singleShot(0, &window, [&window, files] { window.AddFiles(files); });
    return app.exec();
}
