// The main window: shows the track table, the totals and the status, and binds user actions.
#pragma once

#include <QMainWindow>

class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // programDir is where Create writes its files (the program passes its own directory).
    explicit Form1(const QString& programDir, QWidget* parent = nullptr);
};
