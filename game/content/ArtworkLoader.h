#pragma once
// How catalog units get and give back their pictures. The render layer installs the real loader at
// start-up; tests install a recording one. With none installed a picture stays absent, exactly as
// when its resource is missing, and the screens show nothing for it.
#include <memory>
#include <string>

#include "game/content/IDataUnit.h"

class ArtworkLoader {
public:
    // A background load of one picture.
    class Request {
    public:
        virtual ~Request() = default;
        // The load has finished (or failed); main thread only.
        virtual bool IsDone() = 0;
        // The picture once done; null while pending or when the load failed.
        virtual UnitSprite Asset() = 0;
        // Nobody will take the picture: it is released as soon as it lands (at once if it has).
        virtual void Abandon() = 0;
    };

    virtual ~ArtworkLoader() = default;

    // Starts a background load of the picture at a resource path.
    virtual std::shared_ptr<Request> StartLoad(const std::string& path) = 0;

    // Loads the picture at a resource path and waits for it; null when it cannot be had (logged).
    virtual UnitSprite LoadSprite(const std::string& path) = 0;
    // Frees the picture's texture now rather than at some later sweep.
    virtual void ReleaseSprite(const UnitSprite& sprite) = 0;

    // The installed loader, or null.
    static ArtworkLoader* Current();
    // Installs a loader (not owned; null uninstalls); returns the previous one.
    static ArtworkLoader* SetCurrent(ArtworkLoader* loader);
};
