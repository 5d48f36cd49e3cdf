#pragma once
// A marker: objects carrying it are the ones an iOS build leaves out. It has no fields and does
// nothing by itself.
#include "engine/core/Component.h"

class iOSDisable : public eng::Component {};
