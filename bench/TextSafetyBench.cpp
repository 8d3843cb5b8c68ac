// Time of safeMessage on the kind of texts a snapshot carries: reasons, titles and errors of about 180 characters,
// most with nothing to mask. The Time column is per text.
#include "model/TextSafety.h"

#include <QCoreApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

const QStringList& samples() {
    static const QStringList texts{
        QStringLiteral("Two acceptance checks are still open: the retry budget for the billing webhook and the replay "
                       "of last week's failed events. Waiting for the staging deploy to finish first."),
        QStringLiteral(
            "元の会話の利用状況を確認しています。使用中の間は別の書き込みを開始しません。完了後に続きを進めます。"
            "確認には数分かかることがあります。しばらくお待ちください。"),
        QStringLiteral("Deploying changes a shared environment; approval needed before the release branch is merged "
                       "into main and the migration runs against the production replica set."),
        QStringLiteral("Request to https://api.example.test/v1/tasks/8a42-4d67?include=runs failed with 502 after "
                       "3 retries; the upstream gateway closed the connection early."),
        QStringLiteral("401 from upstream: Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl "
                       "rejected; sign in again to refresh the session and retry."),
        QStringLiteral("Conversation 8a424d67-9e10-2c7a-b4f9-d381c2e4f5a6 about the billing webhook retries reached "
                       "its usage limit; continue tomorrow or raise the budget."),
    };
    return texts;
}

void SafeMessage(benchmark::State& state) {
    const QStringList& texts = samples();
    qsizetype index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(safeMessage(texts.at(index), kShortTextLimit));
        index = (index + 1) % texts.size();
    }
}
BENCHMARK(SafeMessage)->Unit(benchmark::kMicrosecond);

} // namespace
