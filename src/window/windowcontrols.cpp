// The main window's controls as one table.
#include "windowcontrols.h"

#include "intake/dvdvideo.h"
#include "window/texts.h"

namespace {

using Kind = WindowControl::Kind;

// Common start of the helpers below: it fills what each kind needs and leaves description, widest
// and tab place empty or 0, so a helper sets only what its kind adds.
WindowControl control(Kind kind, const char* name, const char* container, const QString& caption, const QRect& twips)
{
    // The values follow the member order of WindowControl, so a member added or moved there must
    // be matched here. Name is a filler for kinds that show no column; list() overwrites it.
    return {kind, QString::fromLatin1(name), QString::fromLatin1(container), caption, twips, {}, 0,
            {},   TrackTable::Name};
}

WindowControl frame(const char* name, const QString& caption, const QRect& twips)
{
    return control(Kind::Frame, name, "", caption, twips);
}

// No tab place and no description. The layout measures the text against the width of twips: 735
// twips are 49 pixels at 96 dots per inch, so with the label margin of 2, a text over 47 pixels
// makes the whole window grow.
WindowControl caption(const char* name, const char* container, const QString& text, const QRect& twips)
{
    return control(Kind::Caption, name, container, text, twips);
}

// The totals, in the totals frame.
WindowControl value(const char* name, const QRect& twips, const QString& description, int tabPlace,
                    const QString& widest = {})
{
    // The caption stays empty, so the layout measures widest instead; with widest empty too, the
    // control has no say in the scale.
    WindowControl value = control(Kind::Value, name, "Frame2", {}, twips);
    value.description = description;
    value.tabPlace = tabPlace;
    value.widest = widest;
    return value;
}

// The caption is not measured by the layout, so it may be far longer than the box is wide.
WindowControl check(const char* name, const QString& caption, const QRect& twips, const QString& description,
                    int tabPlace)
{
    WindowControl check = control(Kind::Check, name, "", caption, twips);
    check.description = description;
    check.tabPlace = tabPlace;
    return check;
}

WindowControl button(const char* name, const char* container, const QString& text, const QRect& twips,
                     const QString& description, int tabPlace)
{
    WindowControl button = control(Kind::Button, name, container, text, twips);
    button.description = description;
    button.tabPlace = tabPlace;
    return button;
}

// Each column needs exactly one list: TrackLists stores its views by column and walks through all
// of them, so a missing column would leave a null pointer there and a repeated one would replace
// the earlier view.
WindowControl list(const char* name, const char* container, TrackTable::Column column, const QRect& twips,
                   const QString& description, int tabPlace, const QString& widest = {})
{
    // The same header text goes to the label above the list, so the accessible name and the
    // visible heading agree.
    WindowControl list = control(Kind::List, name, container, TrackTable::headerCaption(column), twips);
    list.description = description;
    list.tabPlace = tabPlace;
    list.widest = widest;
    list.column = column;
    return list;
}

// Frames stand before the controls that name them as container. Tab places are independent of this
// order: itemdown follows itemup here but is stop 16, after the lists.
QList<WindowControl> makeControls()
{
    using namespace WindowTexts;
    using enum TrackTable::Column;
    // The widest values: times up to a day, seconds up to a quarter of an hour and start times up to
    // a day (longer ones elide), the largest file taken, the highest rate and a total under 100 GB.
    const QString longestTime = QStringLiteral("00:00:00:00");
    const QString longestSeconds = QStringLiteral("999.99");
    // A day is 86400 seconds, so five digits before the point are enough.
    const QString longestElapsed = QStringLiteral("99999.99");
    // Taken from the intake's limit, so the column's width follows when that changes. The digits
    // are not grouped, unlike those of the total.
    const QString largestSize = QString::number(DvdDisc::FileSizeLimit - 1);
    const QString highestRate = QStringLiteral("192000");
    const QString largestTotal = QStringLiteral("99,999,999,999");

    return {
        frame("Frame2", TotalsFrameName, {120, 0, 2775, 1215}),
        caption("Label10", "Frame2", CountCaption, {120, 240, 735, 255}),
        value("sokyokusu", {960, 240, 735, 255}, CountDescription, 1),
        caption("Label11", "Frame2", TimeCaption, {120, 480, 855, 255}),
        value("soujikansu", {960, 480, 1095, 255}, TimeDescription, 2, longestTime),
        caption("Label12", "Frame2", SizeCaption, {120, 720, 1575, 255}),
        value("souflsz", {1560, 720, 1095, 255}, SizeDescription, 3, largestTotal),
        check("Check1", TitleList, {4560, 840, 255, 180}, CheckDescription, 4),
        caption("Label14", "", TitleList, {4920, 840, 1695, 255}),
        frame("Frame3", CommandsFrameName, {6720, 0, 3855, 1215}),
        button("jikkou", "Frame3", Create, {360, 240, 1575, 735}, CreateDescription, 5),
        button("owari", "Frame3", Quit, {2040, 240, 1455, 735}, QuitDescription, 6),
        frame("Frame1", TableFrameName, {120, 1200, 10455, 2655}),
        button("itemdel", "Frame1", Delete, {2160, 360, 735, 300}, DeleteDescription, 7),
        button("itemup", "Frame1", Up, {3000, 360, 735, 300}, UpDescription, 8),
        button("itemdown", "Frame1", Down, {3000, 2280, 735, 300}, DownDescription, 16),
        list("List1", "Frame1", Name, {120, 720, 3615, 1500}, NameListDescription, 9),
        list("List2", "Frame1", Time, {3840, 720, 1215, 1500}, TimeListDescription, 10, longestTime),
        list("List7", "Frame1", Seconds, {5160, 720, 735, 1500}, SecondsListDescription, 11, longestSeconds),
        list("List3", "Frame1", Elapsed, {6000, 720, 975, 1500}, ElapsedListDescription, 12, longestElapsed),
        list("List4", "Frame1", Size, {7080, 720, 1455, 1500}, SizeListDescription, 13, largestSize),
        list("List5", "Frame1", Bits, {8640, 720, 615, 1500}, BitsListDescription, 14),
        list("List6", "Frame1", Rate, {9360, 720, 975, 1500}, RateListDescription, 15, highestRate),
        // The full paths, in the client area where the window never shows them.
        list("List8", "", Fullpath, {3120, 120, 1695, 240}, {}, 0),
        caption("Label2", "Frame1", TrackTable::headerCaption(Name), {600, 480, 1215, 255}),
        caption("Label3", "Frame1", TrackTable::headerCaption(Time), {4200, 480, 615, 255}),
        caption("Label9", "Frame1", TrackTable::headerCaption(Seconds), {5280, 480, 615, 255}),
        caption("Label4", "Frame1", TrackTable::headerCaption(Elapsed), {6000, 480, 975, 255}),
        caption("Label5", "Frame1", TrackTable::headerCaption(Size), {7200, 480, 1215, 255}),
        caption("Label7", "Frame1", TrackTable::headerCaption(Bits), {8760, 480, 495, 255}),
        caption("Label8", "Frame1", TrackTable::headerCaption(Rate), {9480, 480, 855, 255}),
    };
}

} // namespace

// The reference stays valid until the program ends, and every caller reads the same list.
const QList<WindowControl>& windowControls()
{
    // Built on the first call and then kept, so it does not depend on the order in which other
    // files' static objects are initialised, and later changes to the texts would not show.
    static const QList<WindowControl> controls = makeControls();
    return controls;
}
