#include "form1.h"

Form1::Form1(const QString& programDir, QWidget* parent) : QMainWindow(parent)
{
    Q_UNUSED(programDir);
}
