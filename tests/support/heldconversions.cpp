// The held converters: the real ones with a gate in their progress reports.
#include "heldconversions.h"

#include "testfiles.h"

#include <QtTest>

Converters heldConverters(const std::shared_ptr<Gate>& gate, HeldUntil until)
{
    const auto hold = [gate, until](std::stop_token stop, double fraction) {
        if (fraction <= 0)
            return;
        // Each later report passes the gate too and adds to its counts, but returns at once when
        // the gate is open or, for Stopped, the stop was asked.
        if (until == HeldUntil::Stopped)
            gate->pass(stop);
        else
            gate->pass();
    };
    Converters converters;
    converters.file = [hold](const ConvertJob& job, std::stop_token stop, const ConvertProgress& progress) {
        return convertFile(job, stop, [&](double fraction) {
            // Waits first, so the caller does not see this fraction while the conversion is held.
            hold(stop, fraction);
            progress(fraction);
        });
    };
    converters.joined = [hold](const QList<ConvertJob>& jobs, std::stop_token stop, const JoinedReports& reports) {
        JoinedReports held = reports;
        // Only progress is replaced; it calls the caller's own reports, as going through held
        // would call itself without end.
        held.progress = [&](int job, double fraction) {
            hold(stop, fraction);
            reports.progress(job, fraction);
        };
        return convertJoined(jobs, stop, held);
    };
    return converters;
}

void verifyOnlyPartialFiles(const QString& dir)
{
    const QStringList entries = folderEntries(dir);
    // Without this an empty folder would pass, as the loop below would check nothing.
    QVERIFY2(!entries.isEmpty(), qPrintable(dir));
    for (const QString& name : entries)
        QVERIFY2(name.startsWith(QLatin1Char('.')) && name.endsWith(QStringLiteral(".part")), qPrintable(name));
}
