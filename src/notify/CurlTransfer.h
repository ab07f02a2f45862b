#pragma once

#include <QByteArray>
#include <QString>
#include <curl/curl.h>
#include <stop_token>

// One transfer through libcurl: the handle, its error text, and what the receiver sent back.
// Set the options on handle(), then run().
class CurlTransfer {
public:
    // A transfer to url; stop ends it early when a stop is requested.
    CurlTransfer(const QString& url, std::stop_token stop);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* handle() const { return m_curl; }
    // Sends body as the upload (a mail) or as the POST's data, as the options set.
    void setUpload(const QByteArray& body);
    // Runs the transfer; false with error() set when it failed.
    bool run();
    QString error() const { return m_error; }
    long responseCode() const;
    const QByteArray& received() const { return m_received; }

private:
    static size_t readBody(char* buffer, size_t size, size_t count, void* self);
    static size_t keepReceived(char* data, size_t size, size_t count, void* self);
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    std::stop_token m_stop;
    QByteArray m_url;
    CURL* m_curl;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    QString m_error;
    QByteArray m_body;
    qsizetype m_sent = 0;
    QByteArray m_received;
};
