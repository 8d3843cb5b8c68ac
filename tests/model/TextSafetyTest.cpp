#include "model/TextSafety.h"
#include "DataTables.h"
#include "TestRegistry.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// A null input or expected text stands for an absent one.
void row(const char* name, const QString& input, const QString& expected, int limit = kLongTextLimit) {
    QTest::newRow(name) << input << expected << limit;
}
void row(const char* input, const char* expected, int limit = kLongTextLimit) {
    row(input, QString::fromUtf8(input), QString::fromUtf8(expected), limit);
}
void kept(const char* input) {
    row(input, input);
}

std::optional<QString> optional(const QString& text) {
    return text.isNull() ? std::nullopt : std::optional(text);
}

} // namespace

class TextSafetyTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void safeMessage_data() {
        columns<QString, QString, int>({"input", "expected", "limit"});
        row("absent", QString(), QString());
        row(" \n\t ", nullptr);
        row("  fine \n", "fine");
        row("token=x then more text", "••• then ", 9);
        row("👍🏽👍🏽👍🏽", "👍🏽👍🏽", 2);
        row("ab cd", "ab ", 3);
        // JSON may carry an unpaired surrogate ("\ud83d"); the rest of the text is masked all the same.
        row("lone surrogates",
            QChar(0xD83D) + QStringLiteral(" token: abc https://x.test/?c=1 password=h ") + QChar(0xDC00),
            QStringLiteral("\uFFFD ••• ••• ••• \uFFFD"));
        row("ok 👍 password=x", "ok 👍 •••");
        row("PASSWORD: hunter2, secret = = x y", "••• ••• y");
        row("session：x　session=abc　access-key：abc 続き", "session：x　•••　••• 続き");
        row("open https://example.test/a?b=c now, see http://h/?token=x", "open ••• now, see •••");
        row("task 0123456789abcdef0123456789abcdef0123456789 is done", "task ••• is done");
        kept("id abcdefghijabcdefghijabcdefghijabcdefghi");
        row("api_key=abc123 rejected, APIKEY: abc123", "••• rejected, •••");
        row("X-Api-Key: 0f3c9a, PGPASSWORD=hunter2 or refresh_token=abc next", "••• ••• or ••• next");
        row("db passwd: hunter2 AWS secret_access_key = wJa/K7", "db ••• AWS •••");
        row("{\"client_secret\": \"s3cr3t\", \"id\": 4}", "{\"••• \"id\": 4}");
        row("Authorization: Digest abc, realm; authorization: Basic dXNlcjpwYXNz ok", "••• realm; ••• ok");
        row("api_key=abc,password: hunter2 ok", "••• ok");
        row("see https://x.test/a,(x-Authorization\": \"v1 ok", "see ••• ok");
        kept("max_tokens: 4096 exceeded; Authorization failed for this account");
        row("sent Bearer\tabc.def-ghi 送信 BEARER　abc~+/=", "sent ••• 送信 •••");
        row("invalid Bearer https://x.test/cb?code=s3cr3tc0de next", "invalid ••• next");
        row("Bearer Bearer http://x.test/?t=abc", "•••");
        row("got Bearer Bearer abc1 rejected, Bearer  bearer\tBEARER abc1", "got ••• rejected, •••");
        row("Invalid Bearer token: abc123xyz Bearer X-Api-Key: 0f3c9a ok", "Invalid ••• ••• ok");
        row("Bearer password=hunter2 ok", "••• ok");
        row("Bearer abc==はapi_key = hunter2 ok", "•••は••• ok");
        row("basic YWxhZGRpbjpvcGVuc2VzYW1lhttps://a.b/?t=1 ok", "••• ok");
        row("Basic ftp://u:hunter2@files.test/a", "Basic ftp://•••@files.test/a");
        row("Basic dXNlcjpwYXNzd29yZA== or BASIC dXNlcjpwYXNzd29yZA", "••• or •••");
        row("認証「basic YWxhZGRpbjpvcGVuc2VzYW1l」失敗", "認証「•••」失敗");
        row("Basic YWI_Ono ok", "••• ok");
        kept("Basic plan limit reached. Basic auth is off");
        row("reach postgres://app:hunter2@db.internal:5432/main", "reach postgres://•••@db.internal:5432/main");
        row("REDIS://:hunter2@cache:6379 mongodb+srv://u:p@ss@cluster0/x",
            "REDIS://•••@cache:6379 mongodb+srv://•••@cluster0/x");
        row("see https://user:pw@example.test/x", "see •••");
        kept("clone ssh://git@github.example/org/repo");
        row("got eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk back",
            "got ••• back");
        row("id=eyJhbGciOiJub25lIn0.eyJhIjoxfQ. end", "id=••• end");
        kept("eyJ is how it starts");
        row("key sk-proj-a1B2c3D4e5F6 failed (ghp_0123456789abcdefAB)", "key ••• failed (•••)");
        row("github_pat_11ABCDE0 XOXB-1234-5678-abcd AKIAIOSFODNN7EXAMPLE", "••• ••• •••");
        kept("sk-abc and AKIA123 and ghp_12345678901, task-management-service");
        row("pa\u017F\u017Fword=hunter2 and api_\u212Aey: x", "••• and •••");
        kept("Signed in as alex.rivera@example.com; mail secret.agent@example.com or token@x.com");
        // A limit of 0 stands for cleanLabel: one line of at most 100 user-perceived characters.
        row("label absent", QString(), QString(), 0);
        row("label blank", QStringLiteral(" \n "), QString(), 0);
        row("label lines joined", "\n first\nsecond\r\nthird\rfourth \n", "first second third fourth", 0);
        row("label family emoji counts once, cut at 100", QStringLiteral("👨‍👩‍👧").repeated(101),
            QStringLiteral("👨‍👩‍👧").repeated(100), 0);
    }

    void safeMessage() {
        const auto [input, expected, limit] = fetch<QString, QString, int>({"input", "expected", "limit"});
        QCOMPARE(limit == 0 ? ::cleanLabel(optional(input)) : ::safeMessage(optional(input), limit),
                 optional(expected));
    }

    // Long texts built to make a pattern try again at every position: each is masked in one pass.
    void longHostTextsStayFast() {
        for (const char* unit : {"a://", "x://u:", "api_key api_key", ": = ", "eyJa.", "eyJaaaaaaaaaaaaaaa.b", "-sk-",
                                 "basic ", "bearer\t", "a", "abcdefghijabcdefghijabcdefghijabcdefghi "}) {
            const QString input = QString::fromUtf8(unit).repeated(400000 / int(qstrlen(unit)));
            QElapsedTimer clock;
            clock.start();
            QVERIFY2(::safeMessage(input, kShortTextLimit) && clock.elapsed() < 3000, unit);
        }
    }
};

VODU_TEST_SUITE(TextSafetyTest)
#include "TextSafetyTest.moc"
