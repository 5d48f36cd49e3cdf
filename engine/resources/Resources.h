#pragma once
// Resources: files of the asset tree, loaded by relative path, at once or in the background.
// The tree is a folder (SetRoot) or any other AssetSource (SetSource): one archive, or a phone's
// packaged assets, which only SDL can read; nothing outside this class opens an asset by itself.
//
// Paths are relative to the root with '/' between parts ("Data/CocktailData", "Art/Glasses/Tall").
// A path may omit its extension: the exact path is tried first, then the path with ".json", ".xml",
// ".png" and ".txt" appended, in that order; the first regular file found is used.
//
// A path that would leave the root is refused with a "RES: " log line and a failure: an absolute
// path, a ".." part, a backslash, a NUL byte, or a symbolic link that resolves outside the root.
// A missing resource is a logged failure too; callers show nothing and go on.
//
// A background load reads (and optionally decodes) on a small pool of worker threads owned by
// this class. Nothing is called back: the main thread polls the request (IsDone, Progress) and
// takes its Result once done, so no worker ever touches game state.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/resources/AssetSource.h"

namespace eng {

// What every background request shares, whatever it decodes to.
class ResourceRequestBase {
public:
    explicit ResourceRequestBase(std::string path) : path_(std::move(path)) {}
    virtual ~ResourceRequestBase() = default;
    ResourceRequestBase(const ResourceRequestBase&) = delete;
    ResourceRequestBase& operator=(const ResourceRequestBase&) = delete;

    // True once the result is ready (success or failure). A failure is logged the first time
    // the main thread sees it done.
    bool IsDone() const;
    // 0 when queued, rising while the file is read, 1 when done.
    float Progress() const { return IsDone() ? 1.0f : progress_.load(std::memory_order_relaxed); }
    // Blocks until done; for loading screens that must have the data and for tests.
    void Wait() const;
    // The path as it was asked for.
    const std::string& Path() const { return path_; }

protected:
    // Worker side: publishes the outcome. `error` is empty on success.
    void MarkDone(std::string error, bool alreadyLogged);
    void SetProgress(float p) { progress_.store(p, std::memory_order_relaxed); }

private:
    friend class Resources;
    std::string path_;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> done_{false};
    std::string error_;
    mutable bool logged_ = false;  // main thread only
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
};

// A background load of one resource, decoded to T on the worker.
template <class T = Bytes>
class ResourceRequest : public ResourceRequestBase {
public:
    using ResourceRequestBase::ResourceRequestBase;
    // The outcome once IsDone(); before that a failure that says it is not loaded yet.
    const eng::Result<T>& Result() const {
        static const eng::Result<T> notYet = eng::Result<T>::Fail("RES: not loaded yet");
        return IsDone() ? *result_ : notYet;
    }

private:
    friend class Resources;
    void Finish(eng::Result<T> result, bool alreadyLogged) {
        std::string error = result.Ok() ? std::string() : result.ErrorMessage();
        result_ = std::make_unique<eng::Result<T>>(std::move(result));
        MarkDone(std::move(error), alreadyLogged);
    }
    std::unique_ptr<eng::Result<T>> result_;
};

class Resources {
public:
    // Turns the bytes of a file into a T on a worker thread; must not touch game state.
    template <class T>
    using Decoder = std::function<eng::Result<T>(Bytes&& bytes)>;

    // Sets the asset root all paths are relative to (main thread, before loading); an empty root
    // leaves no tree, and every load fails.
    static void SetRoot(const std::string& root);
    // Reads the tree from another source (main thread, before loading); null leaves no tree.
    // Loads already running keep the source they started with.
    static void SetSource(std::shared_ptr<const AssetSource> source);
    // The tree's name: the root folder as set (made absolute), or the source's name; empty
    // when there is none.
    static std::string Root();
    // True when the tree is a folder on disk, so Resolve gives files.
    static bool IsOnDisk();

    // Reads a whole resource; a refused or missing path is a logged failure.
    static Result<Bytes> LoadBytes(std::string_view path);
    // Reads a whole resource as text (bytes unchanged, no newline conversion).
    static Result<std::string> LoadText(std::string_view path);
    // True when the path names a resource under the root (a refused path logs and gives false).
    static bool Exists(std::string_view path);
    // The path as the tree stores it, after the safety checks and the extension search
    // ("./Data//CocktailData" is "Data/CocktailData.json"); any source.
    static Result<std::string> Locate(std::string_view path);
    // The absolute file a path resolves to, after the safety checks and the extension search. A
    // tree that is not a folder has no files: that is a logged failure (use Locate and LoadBytes).
    static Result<std::string> Resolve(std::string_view path);

    // Reads a resource in the background.
    static std::shared_ptr<ResourceRequest<Bytes>> LoadBytesAsync(std::string_view path);
    // Reads a resource as text in the background.
    static std::shared_ptr<ResourceRequest<std::string>> LoadTextAsync(std::string_view path);
    // Reads a resource and decodes it to T, both on a worker thread. An exception thrown by the
    // decoder becomes a failure.
    template <class T>
    static std::shared_ptr<ResourceRequest<T>> LoadAsync(std::string_view path, Decoder<T> decode);

private:
    // A path found in a source; the source is kept, so a load ends where it began.
    struct Found {
        std::shared_ptr<const AssetSource> source;
        std::string path;
    };
    static Result<Found> FindImpl(std::string_view path, bool logMissing);
    static void Submit(std::function<void()> job);
};

template <class T>
std::shared_ptr<ResourceRequest<T>> Resources::LoadAsync(std::string_view path, Decoder<T> decode) {
    auto request = std::make_shared<ResourceRequest<T>>(std::string(path));
    Result<Found> found = FindImpl(path, true);  // on the caller's thread: it logs
    if (!found) {
        request->Finish(eng::Result<T>::Fail(found.ErrorMessage()), true);
        return request;
    }
    Submit([request, found = std::move(found).Value(), decode = std::move(decode)]() mutable {
        try {
            Result<Bytes> bytes =
                found.source->Read(found.path, [&request](float f) { request->SetProgress(f * 0.9f); });
            if (!bytes) {
                request->Finish(eng::Result<T>::Fail(bytes.ErrorMessage()), false);
                return;
            }
            request->SetProgress(0.9f);
            request->Finish(decode(std::move(bytes).Value()), false);
        } catch (const std::exception& e) {
            request->Finish(eng::Result<T>::Fail("RES: decoding " + request->Path() + " failed: " + e.what()),
                            false);
        }
    });
    return request;
}

}  // namespace eng
