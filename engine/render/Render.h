#pragma once
// The drawing layer in one include: devices, textures and sprites, meshes, materials, cameras,
// sprite and mesh renderers, particles and the renderer system.
#include "engine/render/Camera.h"
#include "engine/render/Device.h"
#include "engine/render/DrawList.h"
#include "engine/render/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererComponent.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Types.h"
