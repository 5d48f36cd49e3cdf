#pragma once
// The 2D physics layer in one include: the world (a system), bodies, colliders, hinges, the
// buoyancy area, contact reports and queries.
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/Submerged.h"
