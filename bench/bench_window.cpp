// The whole drop into the real window and row editing on a full table, each against what the
// toolkit's model and views cost for the same work, measured in the same run (offscreen).
#include "benchsupport.h"

#include "intake/trackrow.h"
#include "table/tracktable.h"
#include "window/form1.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// The tracks of the first count corpus files, formed once by the intake itself.
const QList<Track>& corpusTracks(int count)
{
    static QList<Track> tracks;
    if (tracks.size() < count) {
        tracks.clear();
        for (const QString& path : corpusPaths(count)) {
            const TrackIntake intake = inspectTrack(path);
            if (!intake.row)
                qFatal("the corpus is not accepted: %s", qPrintable(path));
            tracks.append(Track{*intake.row, intake.header});
        }
    }
    return tracks;
}

// The one model behind the window's lists, each of which shows one column of it.
TrackTable* tableOf(const Form1& window)
{
    const auto* list1 = window.findChild<QListView*>(QStringLiteral("List1"));
    const auto* proxy = list1 ? qobject_cast<QAbstractProxyModel*>(list1->model()) : nullptr;
    return proxy ? qobject_cast<TrackTable*>(proxy->sourceModel()) : nullptr;
}

std::unique_ptr<Form1> shownWindow()
{
    auto window = std::make_unique<Form1>(scratchDir());
    window->show();
    QApplication::processEvents();
    return window;
}

// Lays out and paints the whole window once, as the event loop does after an operation.
void paint(Form1& window)
{
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
}

// AddDroppedFiles of count files into an empty window, painted, against appending the same
// precomputed tracks to the same model and views of another empty window, painted; the third series
// is the intake's own cost (inspectTrack of every file) that the drop cannot avoid.
void BM_Drop(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QStringList paths = corpusPaths(count);
    const QList<Track> tracks = corpusTracks(count).first(count);
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    QMimeData dropped;
    dropped.setUrls(urls);

    Interleaved<3> timing;
    std::vector<double> totals;
    for (auto _ : state) {
        std::unique_ptr<Form1> dropInto = shownWindow();
        std::unique_ptr<Form1> appendTo = shownWindow();
        TrackTable* table = tableOf(*appendTo);
        const auto seconds = timing.round({[&] {
                                               dropInto->AddDroppedFiles(&dropped);
                                               paint(*dropInto);
                                           },
                                           [&] {
                                               table->appendTracks(tracks);
                                               paint(*appendTo);
                                           },
                                           [&] {
                                               for (const QString& path : paths) {
                                                   TrackIntake intake = inspectTrack(path);
                                                   benchmark::DoNotOptimize(intake);
                                               }
                                           }});
        state.SetIterationTime(seconds[0]);
        // Not part of the baseline: the totals pass that every drop must make once, for the record.
        const auto start = std::chrono::steady_clock::now();
        table->CalcTotals();
        totals.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (tableOf(*dropInto)->rowCount() != count) {
            state.SkipWithError("the drop did not take every file");
            return;
        }
    }
    const double drop = timing.median(0);
    const double append = timing.median(1);
    const double inspect = timing.median(2);
    state.counters["drop_ms"] = drop * 1e3;
    state.counters["append_ms"] = append * 1e3;
    state.counters["inspect_ms"] = inspect * 1e3;
    state.counters["calctotals_ms"] = Interleaved<3>::medianOf(totals) * 1e3;
    // The goal: drop <= 2 x append + inspection, so this must stay at or below 1.
    state.counters["vs_goal"] = drop / (2 * append + inspect);
    // What the drop adds to the inspection, in units of the toolkit's own append and paint.
    state.counters["extra_vs_append"] = (drop - inspect) / append;
    // Per row, for comparing a small and a full drop: equal figures mean linear growth.
    state.counters["extra_us_per_row"] = (drop - inspect) * 1e6 / count;
    state.counters["append_us_per_row"] = append * 1e6 / count;
}
BENCHMARK(BM_Drop)->Arg(8192)->Arg(TrackTable::MaxRows)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

enum class Edit
{
    Delete,
    Up,
    Down,
};

// One button press on a full table with a row near the middle selected in List1, against removing
// one row from the same model (with the same views attached) and one CalcTotals pass.
void BM_Edit(benchmark::State& state)
{
    const auto edit = static_cast<Edit>(state.range(0));
    const QList<Track>& tracks = corpusTracks(TrackTable::MaxRows);
    std::unique_ptr<Form1> window = shownWindow();
    TrackTable* table = tableOf(*window);
    table->appendTracks(tracks);
    table->CalcTotals();
    paint(*window);
    auto* list1 = window->findChild<QListView*>(QStringLiteral("List1"));
    const QString buttonName = edit == Edit::Delete ? QStringLiteral("itemdel")
                               : edit == Edit::Up   ? QStringLiteral("itemup")
                                                    : QStringLiteral("itemdown");
    auto* button = window->findChild<QPushButton*>(buttonName);
    if (!list1 || !button) {
        state.SkipWithError("the window lacks List1 or the button");
        return;
    }
    const int row = TrackTable::MaxRows / 2;

    Interleaved<2> timing;
    for (auto _ : state) {
        list1->setCurrentIndex(list1->model()->index(row, 0));
        paint(*window);
        const int before = table->rowCount();
        const auto seconds = timing.round({[&] {
                                               button->click();
                                               paint(*window);
                                           },
                                           [&] {
                                               table->removeTrack(row + 100);
                                               table->CalcTotals();
                                               paint(*window);
                                           }});
        state.SetIterationTime(seconds[0]);
        const int removed = edit == Edit::Delete ? 2 : 1;
        if (table->rowCount() != before - removed) {
            state.SkipWithError("the button did not act on the selected row");
            return;
        }
        // Back to a full table, untimed, so every round edits the same size.
        for (int i = 0; i < removed; ++i)
            table->appendTracks({tracks.at(i)});
        table->CalcTotals();
        paint(*window);
    }
    reportRatio(state, timing, 2);
}
BENCHMARK(BM_Edit)
    ->ArgName("delete0_up1_down2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(21)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
