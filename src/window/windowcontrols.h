// Every control of the main window, declared once: its name, caption, place in twips, description
// and stop in the tab order. The window builds from this table and the layout measures against it.
#pragma once

#include "table/tracktable.h"

#include <QList>
#include <QRect>
#include <QString>

struct WindowControl
{
    enum class Kind
    {
        Frame,   // a group box without a caption: the caption names it for screen readers only
        Caption, // a label with a fixed text
        Value,   // a label whose text the window sets (a total); the tip is left for advice
        Check,   // a check box without text: the caption names it; the label beside it shows the text
        Button,
        List, // a list of one column of the track table; the caption is the column's header
    };
    Kind kind;
    QString name;      // the object name: tests and tools find the control by it
    QString container; // the frame it lies in; empty for the window's client area
    QString caption;   // the text shown, and the accessible name
    QRect twips;       // left, top, width and height in its container
    // What it does, for screen readers and as its tool tip; empty for the controls whose caption says it.
    QString description;
    int tabPlace = 0; // its stop in the tab order, from 1; 0 for none
    // For a value or a list: the widest text it must show whole; the layout grows until it fits.
    // Captions always fit whole.
    QString widest;
    TrackTable::Column column = TrackTable::Name; // for a list: the column it shows
};

// In the order they are made, so a later control lies above an earlier one where they touch.
const QList<WindowControl>& windowControls();
