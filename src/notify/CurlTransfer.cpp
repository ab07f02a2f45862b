#include "notify/CurlTransfer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// A receiver that does not answer holds a message up no longer than this; the outbox tries again.
constexpr long kConnectTimeoutSeconds = 15;
constexpr long kTransferTimeoutSeconds = 60;
// Only the start of a long answer is kept for the operator's message.
constexpr qsizetype kReceivedLimit = 4096;

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlTransfer::CurlTransfer(const QString& url, std::stop_token stop)
    : m_stop(std::move(stop)), m_url(url.toUtf8()) {
    initialiseOnce();
    m_curl = curl_easy_init();
    curl_easy_setopt(m_curl, CURLOPT_URL, m_url.constData());
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // Timeouts by signal would reach every thread of the program.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CurlTransfer::keepReceived);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    // Looked at about once a second also while nothing moves, so a closing program waits no longer.
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::progress);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
}

int CurlTransfer::progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<CurlTransfer*>(self)->m_stop.stop_requested() ? 1 : 0;
}

CurlTransfer::~CurlTransfer() {
    curl_easy_cleanup(m_curl);
}

void CurlTransfer::setUpload(const QByteArray& body) {
    m_body = body;
    m_sent = 0;
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CurlTransfer::readBody);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
}

bool CurlTransfer::run() {
    m_errorBuffer[0] = '\0';
    const CURLcode code = curl_easy_perform(m_curl);
    if (code == CURLE_OK)
        return true;
    m_error = m_errorBuffer[0] != '\0' ? QString::fromUtf8(m_errorBuffer) : QString(curl_easy_strerror(code));
    return false;
}

long CurlTransfer::responseCode() const {
    long code = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

size_t CurlTransfer::readBody(char* buffer, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const qsizetype room = static_cast<qsizetype>(size * count);
    const qsizetype length = std::min(room, transfer->m_body.size() - transfer->m_sent);
    std::memcpy(buffer, transfer->m_body.constData() + transfer->m_sent, static_cast<size_t>(length));
    transfer->m_sent += length;
    return static_cast<size_t>(length);
}

size_t CurlTransfer::keepReceived(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const qsizetype length = static_cast<qsizetype>(size * count);
    const qsizetype kept = std::min(length, kReceivedLimit - transfer->m_received.size());
    if (kept > 0)
        transfer->m_received.append(data, kept);
    return size * count;
}
