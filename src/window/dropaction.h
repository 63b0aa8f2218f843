// How the windows take a drop of files: always as a copy or a link, never as a move.
#pragma once

class QDropEvent;

// The windows only read what is dropped. A drop taken as a move would tell the source (a file
// manager, when the user holds Shift) to delete the files it handed over, so a drop is always taken
// as a copy or a link. When the source offers nothing but a move, the drag is refused, so the
// pointer says "not allowed" while it moves; a drop that comes anyway is answered "nothing was
// done", which leaves the source's files where they are.
void takeWithoutMoving(QDropEvent* event);
