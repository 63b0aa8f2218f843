#include "wavinspection.h"
