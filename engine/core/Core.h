#pragma once
// The engine core in one include: objects and handles, nodes and components, scenes, the
// engine's frame, the clock, routines, signals, the main-thread queue, jobs, logging.
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Signal.h"
