#pragma once
// The artwork loader the game installs: pictures become sprites of the renderer, loaded by path
// under the asset root, in the background through the renderer's texture requests.
#include "game/content/ArtworkLoader.h"

class RenderArtworkLoader : public ArtworkLoader {
public:
    UnitSprite LoadSprite(const std::string& path) override;
    void ReleaseSprite(const UnitSprite& sprite) override;
    std::shared_ptr<Request> StartLoad(const std::string& path) override;
};
