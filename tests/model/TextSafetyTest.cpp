#include "model/TextSafety.h"
#include "TestRegistry.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// A null input or expected text stands for an absent one.
void row(const char* name, const QString& input, const QString& expected, int limit = kLongTextLimit) {
    QTest::newRow(name) << input << expected << limit;
}
void row(const char* name, const char* input, const char* expected, int limit = kLongTextLimit) {
    row(name, QString::fromUtf8(input), QString::fromUtf8(expected), limit);
}
// Texts that look a little like a secret and stay as written.
void kept(const char* name, const char* input) {
    row(name, input, input);
}

std::optional<QString> optional(const QString& text) {
    return text.isNull() ? std::nullopt : std::optional(text);
}

} // namespace

class TextSafetyTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void safeMessage_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("limit");
        row("absent", QString(), QString());
        row("only blanks", " \n\t ", nullptr);
        row("trimmed", "  fine \n", "fine");
        row("cut after masking", "token=x then more text", "••• then ", 9);
        row("cut by user-perceived characters", "👍🏽👍🏽👍🏽", "👍🏽👍🏽", 2);
        row("not trimmed again after the cut", "ab cd", "ab ", 3);
        // JSON may carry an unpaired surrogate ("\ud83d"); the rest of the text is masked all the same.
        row("a lone surrogate before a secret", QChar(0xD83D) + QStringLiteral(" token: abc123 https://x.test/?c=1"),
            QStringLiteral("\uFFFD ••• •••"));
        row("a lone low surrogate at the end", QStringLiteral("password=hunter2 ") + QChar(0xDC00),
            QStringLiteral("••• \uFFFD"));
        row("a pair stays", "ok 👍 password=x", "ok 👍 •••");
        row("word: case-insensitive, separators run into the value", "PASSWORD: hunter2, secret = = x y", "••• ••• y");
        row("word: an ideographic space ends it", "session：x　session=abc　続き", "session：x　•••　続き");
        row("address", "open https://example.test/a?b=c now, see http://h/?token=x", "open ••• now, see •••");
        row("long identifier", "task 0123456789abcdef0123456789abcdef0123456789 is done", "task ••• is done");
        kept("39 characters stay", "id abcdefghijabcdefghijabcdefghijabcdefghi");
        row("key: api_key, APIKEY", "api_key=abc123 rejected, APIKEY: abc123", "••• rejected, •••");
        row("key: a name around the word", "X-Api-Key: 0f3c9a, PGPASSWORD=hunter2 or refresh_token=abc next",
            "••• ••• or ••• next");
        row("key: passwd", "db passwd: hunter2", "db •••");
        row("key: access key with spaces", "AWS secret_access_key = wJalrXUtnFEMI/K7MDENG", "AWS •••");
        row("key: JSON", "{\"client_secret\": \"s3cr3t\", \"id\": 4}", "{\"••• \"id\": 4}");
        row("key: full-width colon", "access-key：abc 続き", "••• 続き");
        row("key: authorization with a scheme", "Authorization: Digest abc, realm", "••• realm");
        row("key: authorization with a basic credential", "authorization: Basic dXNlcjpwYXNz ok", "••• ok");
        row("key: a value that runs into the next key", "api_key=abc,password: hunter2 ok", "••• ok");
        row("key: right after an address", "see https://x.test/a,(x-Authorization\": \"v1 ok", "see ••• ok");
        kept("key: the word alone or inside a name",
             "max_tokens: 4096 exceeded; Authorization failed for this account");
        row("bearer: after a tab", "sent Bearer\tabc.def-ghi", "sent •••");
        row("bearer: after an ideographic space", "送信 BEARER　abc~+/=", "送信 •••");
        row("bearer: an address after it is masked whole", "invalid Bearer https://x.test/cb?code=s3cr3tc0de next",
            "invalid ••• next");
        row("bearer: repeated before an address", "Bearer Bearer http://x.test/?t=abc", "•••");
        row("bearer: the scheme written twice", "got Bearer Bearer abc123def rejected", "got ••• rejected");
        row("bearer: the scheme written three times", "Bearer  bearer\tBEARER abc123def", "•••");
        row("bearer: the scheme alone, twice", "Bearer Bearer", "•••");
        row("bearer: a key name after it", "Invalid Bearer token: abc123xyz", "Invalid •••");
        row("bearer: a header after it", "Bearer X-Api-Key: 0f3c9a ok", "••• ok");
        row("bearer: a key and value after it", "Bearer password=hunter2 ok", "••• ok");
        row("bearer: padding, then the next word", "Bearer abc== ok", "••• ok");
        row("bearer: values that run into the next key", "Bearer token: secret: hunter2 ok", "••• ok");
        row("bearer: padding, then a key", "Bearer abc==はapi_key = hunter2 ok", "•••は••• ok");
        row("basic: a credential glued to an address", "basic YWxhZGRpbjpvcGVuc2VzYW1lhttps://a.b/?t=1 ok", "••• ok");
        row("basic: an address after it is masked whole", "Basic ftp://u:hunter2@files.test/a",
            "Basic ftp://•••@files.test/a");
        row("basic: padded", "Basic dXNlcjpwYXNzd29yZA== rejected", "••• rejected");
        row("basic: capitals, unpadded", "got BASIC dXNlcjpwYXNzd29yZA", "got •••");
        row("basic: in Japanese text", "認証「basic YWxhZGRpbjpvcGVuc2VzYW1l」失敗", "認証「•••」失敗");
        row("basic: URL-safe alphabet", "Basic YWI_Ono ok", "••• ok");
        kept("basic: ordinary words after it", "Basic plan limit reached. Basic auth is off");
        row("url: database", "cannot reach postgres://app:hunter2@db.internal:5432/main",
            "cannot reach postgres://•••@db.internal:5432/main");
        row("url: password only, capitals", "REDIS://:hunter2@cache:6379 down", "REDIS://•••@cache:6379 down");
        row("url: at sign in the password", "mongodb+srv://u:p@ss@cluster0/x", "mongodb+srv://•••@cluster0/x");
        row("url: web address, whole", "see https://user:pw@example.test/x", "see •••");
        kept("url: a user without password", "clone ssh://git@github.example/org/repo");
        row("jwt", "got eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk back",
            "got ••• back");
        row("jwt: short and unsigned", "id=eyJhbGciOiJub25lIn0.eyJhIjoxfQ. end", "id=••• end");
        kept("jwt: the prefix alone", "eyJ is how it starts");
        row("prefix: sk-, ghp_", "key sk-proj-a1B2c3D4e5F6 failed (ghp_0123456789abcdefAB)", "key ••• failed (•••)");
        row("prefix: github_pat_, xoxb- in capitals, AKIA",
            "github_pat_11ABCDE0 XOXB-1234-5678-abcd AKIAIOSFODNN7EXAMPLE", "••• ••• •••");
        kept("prefix: too short, or inside a word", "sk-abc and AKIA123 and ghp_12345678901, task-management-service");
        row("letters that match ASCII ignoring case", "pa\u017F\u017Fword=hunter2 and api_\u212Aey: x", "••• and •••");
        kept("e-mail addresses", "Signed in as alex.rivera@example.com; mail secret.agent@example.com or token@x.com");
    }

    void safeMessage() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(int, limit);
        QCOMPARE(::safeMessage(optional(input), limit), optional(expected));
    }

    // Long texts built to make a pattern try again at every position: each is masked in one pass.
    void longHostTextsStayFast_data() {
        QTest::addColumn<QString>("input");
        const std::pair<const char*, int> units[] = {{"a://", 100000},
                                                     {"x://u:", 60000},
                                                     {"api_key api_key", 30000},
                                                     {": = ", 100000},
                                                     {"eyJa.", 80000},
                                                     {"eyJaaaaaaaaaaaaaaa.b", 20000},
                                                     {"-sk-", 100000},
                                                     {"basic ", 60000},
                                                     {"bearer\t", 60000},
                                                     {"a", 400000},
                                                     {"abcdefghijabcdefghijabcdefghijabcdefghi ", 10000}};
        for (const auto& [unit, times] : units) {
            QTest::newRow(unit) << QString::fromUtf8(unit).repeated(times);
        }
    }

    void longHostTextsStayFast() {
        QFETCH(QString, input);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(::safeMessage(input, kShortTextLimit).has_value());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    void cleanLabel_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QString() << QString();
        QTest::newRow("blank") << QStringLiteral(" \n ") << QString();
        QTest::newRow("lines joined") << QStringLiteral("\n first\nsecond\r\nthird\rfourth \n")
                                      << QStringLiteral("first second third fourth");
        QTest::newRow("family emoji counts once, cut at 100")
            << QStringLiteral("👨‍👩‍👧").repeated(101) << QStringLiteral("👨‍👩‍👧").repeated(100);
    }

    void cleanLabel() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(::cleanLabel(optional(input)), optional(expected));
    }
};

VODU_TEST_SUITE(TextSafetyTest)
#include "TextSafetyTest.moc"
