// Prints the duration of each file named on the command line, one line per file, as a user's
// script would ask for it: the whole-process counterpart of a command-line audio info tool.
#include "intake/wavinspection.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    int rejected = 0;
    for (int i = 1; i < argc; ++i) {
        const WavInfo info = GetPlayTime(QFile::decodeName(argv[i]));
        if (info.duration) {
            // Six decimals, as command-line audio tools print a duration, so both sides write alike.
            std::printf("%.6f\n", info.duration->toDouble());
        } else {
            std::fprintf(stderr, "%s\n", info.report.text.toUtf8().constData());
            ++rejected;
        }
    }
    return rejected == 0 ? 0 : 1;
}
