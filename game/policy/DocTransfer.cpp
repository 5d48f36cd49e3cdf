/*
 * Fetches a document's bytes from the asset tree or over https behind one polling interface.
 * StartTransfer picks the kind from the address prefix, and the chosen object starts its work in
 * its constructor. The owner then calls Poll until it yields an answer, which carries either the
 * body or an error. Failures at start-up are kept and handed out by the first Poll too, so a
 * caller has a single path for them.
 */
#include "game/policy/DocTransfer.h"

#include <algorithm>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#if BAR_HAVE_CURL
#include <curl/curl.h>
#endif

namespace PolicyPopup {
namespace {

// A transfer that is over before it began (a refused address).
class FailedTransfer : public DocTransfer {
public:
    FailedTransfer(uint64_t tag, std::string error) {
        answer_.tag = tag;
        answer_.error = std::move(error);
    }
    std::optional<TransferAnswer> Poll() override {
        // Keeps the promise of one answer: the first poll gives the error and later ones give
        // nothing.
        if (given_) return std::nullopt;
        given_ = true;
        return answer_;
    }

private:
    TransferAnswer answer_;
    bool given_ = false;
};

// A shipped copy, read from the asset tree on its workers.
class AssetTransfer : public DocTransfer {
public:
    // The read starts here, with the scheme prefix cut off the address. StartTransfer has already
    // checked that the prefix is there, which the substr relies on.
    AssetTransfer(const std::string& url, uint64_t tag, size_t maxBytes)
        : url_(url),
          tag_(tag),
          maxBytes_(maxBytes),
          request_(eng::Resources::LoadBytesAsync(url.substr(std::string_view(kAssetScheme).size()))) {}

    std::optional<TransferAnswer> Poll() override {
        // The request is moved away when the answer is given, so a null request means the transfer
        // has already answered.
        if (!request_ || !request_->IsDone()) return std::nullopt;
        TransferAnswer a;
        a.tag = tag_;
        a.finalUrl = url_;
        auto request = std::move(request_);  // answered once; kept alive while read
        const auto& result = request->Result();
        if (!result) {
            // The limit is checked once the whole asset has been read; a document of exactly
            // maxBytes_ still passes.
            a.error = result.ErrorMessage();
        } else if (result.Value().size() > maxBytes_) {
            a.error = "the document is larger than " + std::to_string(maxBytes_) + " bytes";
        } else {
            a.ok = true;
            a.body.assign(reinterpret_cast<const char*>(result.Value().data()), result.Value().size());
        }
        return a;
    }

private:
    std::string url_;
    uint64_t tag_;
    size_t maxBytes_;
    std::shared_ptr<eng::ResourceRequest<eng::Bytes>> request_;
};

#if BAR_HAVE_CURL

// libcurl's global set-up has to happen before the first handle is made. The once flag makes
// repeated calls from later transfers harmless.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// An https download on a multi handle of its own, advanced without blocking at each poll.
class CurlTransfer : public DocTransfer {
public:
    CurlTransfer(const std::string& url, uint64_t tag, const TransferSettings& s)
        : url_(url), tag_(tag), max_(s.maxBytes) {
        GlobalInit();
        multi_ = curl_multi_init();
        easy_ = curl_easy_init();
        // A constructor cannot answer, so the reason is stored for the first Poll. The destructor
        // copes with either handle being null.
        if (!multi_ || !easy_) {
            failure_ = "libcurl could not start a transfer";
            return;
        }
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        // Only https, for the first address and for every redirect; at most a few of them.
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        // The setting is held between 0 and 10: 12 becomes 10, and a negative value becomes 0
        // instead of libcurl's -1, which means no limit.
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, long(std::clamp(s.maxRedirects, 0, 10)));
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!s.caFile.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, s.caFile.c_str());
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, long(s.timeoutSeconds * 1000));
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(s.connectTimeoutSeconds * 1000));
        // This stops a download early when the server announces its size. Write enforces the same
        // limit on bytes that arrive unannounced.
        curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(s.maxBytes));
        // Keeps libcurl from using signals for its timeouts, which would disturb the rest of the
        // process.
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, "CocktailBar/1.0");
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::Write);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
        curl_multi_add_handle(multi_, easy_);
    }
    ~CurlTransfer() override {
        // The easy handle has to leave the multi handle before either of them is cleaned up.
        if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
        if (easy_) curl_easy_cleanup(easy_);
        if (multi_) curl_multi_cleanup(multi_);
    }
    // libcurl holds pointers to this object and its error buffer, so it must stay at one address.
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    std::optional<TransferAnswer> Poll() override {
        if (done_) return std::nullopt;
        TransferAnswer a;
        a.tag = tag_;
        a.finalUrl = url_;
        if (!failure_.empty()) {
            done_ = true;
            a.error = failure_;
            return a;
        }
        int running = 0;
        // Does whatever can be done now and returns; it does not wait for the network.
        if (CURLMcode m = curl_multi_perform(multi_, &running); m != CURLM_OK) {
            done_ = true;
            a.error = curl_multi_strerror(m);
            return a;
        }
        int left = 0;
        CURLMsg* msg = nullptr;
        while ((msg = curl_multi_info_read(multi_, &left)) != nullptr) {
            if (msg->msg != CURLMSG_DONE || msg->easy_handle != easy_) continue;
            done_ = true;
            Finish(msg->data.result, a);
            return a;
        }
        return std::nullopt;
    }

private:
    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<CurlTransfer*>(self);
        size_t n = size * count;
        // With a limit of 524288 bytes, 520000 held and 16384 arriving make 536384, so the chunk
        // is refused. The flag lets Finish name the real cause, as libcurl itself reports just a
        // write error.
        if (t->body_.size() + n > t->max_) {
            t->tooLarge_ = true;
            return 0;  // aborts the transfer
        }
        t->body_.append(data, n);
        return n;
    }

    // Fills the answer from the finished handle. The address and content type belong to the easy
    // handle, so they are copied into the answer here, before the destructor frees them.
    void Finish(CURLcode code, TransferAnswer& a) {
        char* effective = nullptr;
        if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            a.finalUrl = effective;
        char* type = nullptr;
        if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) a.contentType = type;
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
            a.error = "the document is larger than " + std::to_string(max_) + " bytes";
        } else if (code != CURLE_OK) {
            // The error buffer has the more detailed message but may be empty; the generic text
            // for the code then stands in.
            a.error = errorBuffer_[0] ? std::string(errorBuffer_) : std::string(curl_easy_strerror(code));
        } else if (status != 200) {
            // libcurl counts an error page as a successful transfer. Without the status check a
            // 404 page would be converted and shown as the policy.
            a.error = "the server answered " + std::to_string(status);
        } else {
            a.ok = true;
            a.body = std::move(body_);
        }
    }

    std::string url_;
    uint64_t tag_;
    size_t max_;
    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    std::string body_;
    std::string failure_;
    bool tooLarge_ = false;
    bool done_ = false;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

#endif

}  // namespace

bool NetworkTransfersAvailable() {
    return BAR_HAVE_CURL != 0;
}

std::unique_ptr<DocTransfer> StartTransfer(const std::string& url, uint64_t tag,
                                           const TransferSettings& settings) {
    if (url.starts_with(kAssetScheme)) return std::make_unique<AssetTransfer>(url, tag, settings.maxBytes);
    if (url.starts_with("https://")) {
#if BAR_HAVE_CURL
        return std::make_unique<CurlTransfer>(url, tag, settings);
#else
        return std::make_unique<FailedTransfer>(tag, "this build reads only the shipped copies");
#endif
    }
    return std::make_unique<FailedTransfer>(tag, "only https addresses and shipped copies are read");
}

}  // namespace PolicyPopup
