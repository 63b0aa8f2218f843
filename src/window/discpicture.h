// The picture a disc without one of its own shows: the tracks' numbers and titles on black, in the
// window's font, so the TV says what is playing.
#pragma once

#include "disc/discfacts.h"

#include <QByteArray>
#include <QFont>
#include <QStringList>

// A PNG of the square-pixel 4:3 size of the system (640x480 or 768x576) listing "01  title" lines,
// in as many columns as 99 titles need.
QByteArray trackListPicture(const QStringList& titles, const QFont& font, VideoSystem system);
