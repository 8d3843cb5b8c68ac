#include "DataTables.h"
#include "TestData.h"
#include "TestRegistry.h"
#include "model/LinkAddress.h"
#include "model/RecordIdentity.h"
#include "model/SearchText.h"
#include "model/SnapshotReading.h"
#include "model/TextSafety.h"
#include "model/Timestamps.h"
#include "overview/OverviewDecisions.h"
#include "tasks/TaskDetailContent.h"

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

class ModelTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timestamps_data() {
        // utc: empty: refused
        columns<QString, QString>({"text", "utc"});
        for (const char* text : {"2026-12-06T09:30:05Z", "2026-12-06T18:30:05+09:00", "2026-12-05T23:30:05-10:00"}) {
            dataRow(text, text, "2026-12-06T09:30:05.000Z");
        }
        dataRow("fraction", "2026-12-06T09:30:05.123456789Z", "2026-12-06T09:30:05.123Z");
        for (const char* refused :
             {"2026-12-06 09:30:05Z", "2026-12-06T09:30:05", "2026-12-06", "2026-12-06T09:30:05.Z",
              "2026-12-06T09:30:05+0900", "2026-02-30T09:30:05Z", "2026-12-06T24:00:00Z", "2026-12-06T09:30:05Zjunk",
              "２０２６-12-06T09:30:05Z", "2026-12-06t09:30:05z"}) {
            dataRow(refused, refused, "");
        }
    }

    void timestamps() {
        const auto [text, utc] = fetch<QString, QString>({"text", "utc"});
        const std::optional<QDateTime> parsed = parseInternetDateTime(text);
        QCOMPARE(parsed ? parsed->toUTC().toString(Qt::ISODateWithMs) : QString(), utc);
    }

    void readingRule() {
        const QJsonObject record =
            json(R"({"tasks": [], "auth": "x", "state": 3, "flag": 1, "yes": true, "whole": 4.0,)"
                 R"("big": 9007199254740993, "fraction": 2.5, "huge": 1e300, "items": [1, {}, {}]})");
        QVERIFY(objectAt(record, u"tasks").isEmpty() && objectAt(record, u"auth").isEmpty());
        QCOMPARE(stateAt(record), QStringLiteral("unknown"));
        QVERIFY(!stringAt(record, u"state") && !boolAt(record, u"flag") && boolAt(record, u"yes"));
        QCOMPARE(integerAt(record, u"big") + integerAt(record, u"whole"), Q_INT64_C(9007199254740997));
        QCOMPARE(integerAt(record, u"fraction", -1) + integerAt(record, u"huge", -1) + integerAt(record, u"no", -1),
                 -3);
        QCOMPARE(objectsAt(record, u"items").size(), 2);
        QCOMPARE(jsonText(QJsonValue(qint64(1234567890123))) + jsonText(QJsonValue(1.5)) + jsonText(QJsonValue(true)) +
                     jsonText(QJsonValue::Null) + jsonText(QJsonValue::Undefined) + jsonText(QJsonObject{{"a", 1}}),
                 QStringLiteral(R"(12345678901231.5truenull{"a":1})"));
        // Mistyped parts of an identity count as empty.
        QCOMPARE(deliveryIdentity(json(R"({"provider":"codex","session":"s1","taskId":"t1"})")), "codex|s1|t1");
        QCOMPARE(sessionIdentity(json(R"({"provider":"codex","session":"s1"})")), "codex|s1");
        QCOMPARE(deliveryIdentity(json(R"({"provider":7,"session":null,"taskId":["t"]})")), "||");
    }

    void sampleTimeAlone_data() {
        columns<QString, QString, bool>({"before", "after", "same"});
        dataRow("sample time moved", R"({"a":[1],"sampledAt":"T1"})", R"({"a":[1],"sampledAt":"T2"})", true);
        dataRow("sample time added", R"({"a":1})", R"({"a":1,"sampledAt":"T"})", true);
        dataRow("a nested value", R"({"a":{"b":[1]}})", R"({"a":{"b":[2]}})", false);
        dataRow("a key renamed", R"({"a":1,"c":null})", R"({"a":1,"d":null})", false);
        dataRow("a key in place of the sample time", R"({"sampledAt":"T"})", R"({"c":"T"})", false);
    }

    void sampleTimeAlone() {
        const auto [before, after, same] = fetch<QString, QString, bool>({"before", "after", "same"});
        QCOMPARE(sameApartFromSampleTime(json(before), json(after)), same);
        QCOMPARE(sameApartFromSampleTime(json(after), json(before)), same);
    }

    // Search text as a person types it: width and case are one, in the user's language.
    void searchMatches_data() {
        columns<QString, QString, QString, bool>({"text", "query", "locale", "match"});
        dataRow("case", "Fix the Login page", "login", "en_US", true);
        dataRow("full-width query", "Deploy API 2026", "ＡＰＩ ２０２６", "ja_JP", true);
        dataRow("full-width text", "ＡＰＩの修正", "api", "ja_JP", true);
        dataRow("half-width katakana", "データベース移行", "ﾃﾞｰﾀ", "ja_JP", true);
        dataRow("Turkish dotted capital", "İstanbul", "istanbul", "tr_TR", true);
        dataRow("hiragana is not katakana", "データ", "でーた", "ja_JP", false);
        dataRow("blank query", "anything", "  ", "en_US", true);
    }

    void searchMatches() {
        const auto [text, query, locale, match] =
            fetch<QString, QString, QString, bool>({"text", "query", "locale", "match"});
        QCOMPARE(::searchMatches(text, query, QLocale(locale)), match);
    }

    // Every way a host address reaches the browser refuses one longer than any real link.
    void longAddressesAreRefused_data() {
        columns<QString, bool>({"text", "accepted"});
        const QString start = QStringLiteral("https://app.vodu.ai/p?q=");
        dataRow("at the limit", start + QString(kLinkAddressLimit - start.size(), u'a'), true);
        dataRow("one over", start + QString(kLinkAddressLimit + 1 - start.size(), u'a'), false);
        dataRow("short, but nine bytes a character once encoded", start + QString(1000, QChar(0x3042)), false);
        dataRow("long host", "https://" + QString(9000, u'a') + ".example", false);
    }

    void longAddressesAreRefused() {
        const auto [text, accepted] = fetch<QString, bool>({"text", "accepted"});
        QCOMPARE(parseLinkAddress(text).has_value(), accepted);
        QCOMPARE(safeTaskURL(text).has_value(), accepted);
        QCOMPARE(originOf(text).has_value(), accepted);
    }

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

VODU_TEST_SUITE(ModelTest)
#include "ModelTest.moc"
