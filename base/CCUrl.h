// The client's HTTP GET: one libcurl easy handle, owned for the object's life.
#pragma once
#include <cstddef>
#include <string>

typedef void CURL;

namespace us {

class CCUrl {
public:
    CCUrl() = default;
    virtual ~CCUrl();
    CCUrl(const CCUrl&) = delete;
    CCUrl& operator=(const CCUrl&) = delete;

    // Global libcurl start-up and the easy handle; failures go to stderr.
    // No request may be made after false.
    bool Init();

    // GET url + "?" + params (the "?" always, even with empty params or a
    // query already in url), 5 s for the whole transfer, redirects followed.
    // The body is appended to response. Returns libcurl's code, 0 on success;
    // a failure also writes one Error line.
    int doHttpGet(const std::string& url, const std::string& params, std::string& response);

    // libcurl write callback; userData is the std::string being filled.
    static size_t WriteToString(char* data, size_t size, size_t count, void* userData);

private:
    CURL* m_curl = nullptr;
    bool m_globalInit = false;
};

}  // namespace us
