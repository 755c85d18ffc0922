// HTTP GET over libcurl's easy interface.
#include "base/CCUrl.h"

#include <curl/curl.h>

#include <cstdio>
#include <new>

#include "base/Log.h"

namespace us {

CCUrl::~CCUrl() {
    // curl_easy_cleanup does nothing for a null handle, so an object whose Init failed or never
    // ran destroys cleanly.
    curl_easy_cleanup(m_curl);
    // libcurl counts init/cleanup pairs: only a successful init may be undone,
    // or another live client's global state would be torn down.
    if (m_globalInit) curl_global_cleanup();
}

bool CCUrl::Init() {
    const CURLcode code = curl_global_init(CURL_GLOBAL_ALL);
    if (code != CURLE_OK) {
        std::fprintf(stderr, "curl_global_init failed: %d \n", static_cast<int>(code));
        return false;
    }
    // Set before the easy handle is made, so a failed curl_easy_init still has its global init
    // undone by the destructor.
    m_globalInit = true;
    m_curl = curl_easy_init();
    if (!m_curl) {
        std::fprintf(stderr, "curl_easy_init failed\n");
        return false;
    }
    return true;
}

int CCUrl::doHttpGet(const std::string& url, const std::string& params, std::string& response) {
    if (!m_curl) {
        LogPlain(LOG_ERROR, "Curl doHttpGet failed,ErrorCode=%d", static_cast<int>(CURLE_FAILED_INIT));
        return CURLE_FAILED_INIT;
    }
    // Clears the options of an earlier request, so each GET on the one handle starts from
    // libcurl's defaults.
    curl_easy_reset(m_curl);
    const std::string request = url + "?" + params;
    curl_easy_setopt(m_curl, CURLOPT_URL, request.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CCUrl::WriteToString);
    // response is a reference parameter, so it stays valid until curl_easy_perform returns.
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    const CURLcode code = curl_easy_perform(m_curl);
    if (code != CURLE_OK) LogPlain(LOG_ERROR, "Curl doHttpGet failed,ErrorCode=%d", static_cast<int>(code));
    return static_cast<int>(code);
}

size_t CCUrl::WriteToString(char* data, size_t size, size_t count, void* userData) {
    // Any result other than size * count makes libcurl end the transfer with a write error.
    if (!data || !userData) return 0;
    try {
        static_cast<std::string*>(userData)->append(data, size * count);
    } catch (const std::bad_alloc&) {
        return 0;  // libcurl ends the transfer with a write error
    }
    return size * count;
}

}  // namespace us
