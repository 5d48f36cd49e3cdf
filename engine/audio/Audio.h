#pragma once
// The engine's audio in one include: clips, the device (real, loopback, none), sources, the system.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
