// Conversions held at a gate in the middle of their files: the real converters, stopped where a test of a
// stop needs them, so the stop lands in the middle of a run on any machine.
#pragma once

#include "convert/convertrunner.h"
#include "gate.h"

#include <QString>

#include <memory>

enum class HeldUntil
{
    Opened,  // the test opens the gate
    Stopped, // the run is asked to stop (or the test opens the gate)
};

// The real converters, each held at the gate once it is in the middle of its file: at its first progress
// past the start, its temporary file made and written to.
Converters heldConverters(const std::shared_ptr<Gate>& gate, HeldUntil until);

// While conversions are held in dir: only their temporary files, hidden, and at least one.
void verifyOnlyPartialFiles(const QString& dir);
