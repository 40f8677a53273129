// A 40 MB scan uploaded to a loopback image share, each way in the same run: through
// UploadResource (the credentials from the server's share list, the folder made, the file PUT
// with digest authentication on a fresh connection) against a plain curl MKCOL and PUT of the
// same bytes to the same digest folder with the same user. The goal is the first within 1.2
// times the second.

#include "common/session/zvInit.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/webdav/TWebDavClient.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/ImagingAnswers.h"
#include "testkit/host/VisitFixture.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QApplication>
#include <QByteArray>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <curl/curl.h>

namespace {

constexpr qsizetype kBytes = 40 * 1024 * 1024;

const QByteArray &scan()
{
    static const QByteArray bytes = [] {
        QByteArray out(kBytes, Qt::Uninitialized);
        QRandomGenerator rng(40);
        rng.fillRange(reinterpret_cast<quint32 *>(out.data()), out.size() / 4);
        return out;
    }();
    return bytes;
}

zv::testkit::LoopbackShare &share()
{
    static zv::testkit::LoopbackShare s;
    return s;
}

int g_folder = 0;

// A folder of its own for each upload, so both ways make one folder and write a new file.
QString nextAddress()
{
    return share().url(QStringLiteral("/share/bench%1/scan.jpg").arg(++g_folder));
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

struct Body
{
    const QByteArray *data;
    qsizetype sent = 0;
};

size_t readBody(char *buffer, size_t size, size_t count, void *user)
{
    auto *body = static_cast<Body *>(user);
    const size_t n = std::min<size_t>(size * count, size_t(body->data->size() - body->sent));
    memcpy(buffer, body->data->constData() + body->sent, n);
    body->sent += qsizetype(n);
    return n;
}

int seekBody(void *user, curl_off_t offset, int origin)
{
    auto *body = static_cast<Body *>(user);
    if (origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    body->sent = qsizetype(offset);
    return CURL_SEEKFUNC_OK;
}

long plainRequest(const QString &address, const char *method, const QByteArray *data)
{
    CURL *curl = curl_easy_init();
    const QByteArray url = address.toUtf8();
    const QByteArray user = zv::testkit::LoopbackShare::user().toUtf8();
    const QByteArray password = share().password().toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_DIGEST));
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    Body body{data};
    if (data) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(curl, CURLOPT_READDATA, &body);
        curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, seekBody);
        curl_easy_setopt(curl, CURLOPT_SEEKDATA, &body);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(data->size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    }
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status;
}

void BM_UploadResource(benchmark::State &state)
{
    // Each run binds its own host.
    zv::ReleaseAll();
    zv::testkit::FakeHost host;
    zv::testkit::VisitFixture visit(*host.session());
    zv::testkit::ImagingAnswers imaging(visit);
    imaging.shares = {QStringLiteral("1^share^^^") + zv::testkit::LoopbackShare::user() + QLatin1Char('^') + share().password()};
    zvImaging70::ResetImagingCaches();
    for (auto _ : state) {
        QString error;
        if (!zvImaging70::UploadResource(QStringLiteral("\"scan\" image"), nextAddress(), scan(), error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
    zvImaging70::ResetImagingCaches();
    zv::ReleaseAll();
}

void BM_PlainCurlPut(benchmark::State &state)
{
    for (auto _ : state) {
        const QString address = nextAddress();
        plainRequest(address.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/'), "MKCOL", nullptr);
        if (plainRequest(address, "PUT", &scan()) >= 300) {
            state.SkipWithError("the plain PUT failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(BM_PlainCurlPut)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UploadResource)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!share().isRunning())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
