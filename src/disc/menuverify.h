// The self-check of a disc's song menu, read back from its IFO files: the first play, the video
// manager's title menu, one root-menu chain per page, and every button's jump to its chapter.
#pragma once

#include "menulayout.h"

#include <QString>

// Reads VIDEO_TS.IFO and VTS_01_0.IFO in videoTs. Returns the first difference as the user reads it after
// DiscTexts::VerifyFailed, or an empty text.
QString verifyMenus(const MenuLayout& layout, MenuStart start, const QString& videoTs);
