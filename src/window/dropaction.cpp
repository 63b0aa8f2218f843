/*
 * Answers a drag or drop with copy, else link, whichever the source offers first in that order;
 * failing both, it declines the event.
 */
#include "dropaction.h"

#include <QDropEvent>

void takeWithoutMoving(QDropEvent* event)
{
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            event->accept();
            return;
        }
    }
    if (event->type() == QEvent::Drop) {
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    } else {
        event->ignore();
    }
}
