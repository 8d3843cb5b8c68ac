#include "model/TextSafety.h"
#include "TestRegistry.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <array>

namespace {

// Host-like filler: English and Japanese words, numbers, punctuation and line breaks.
const QStringList kFiller{
    QStringLiteral("deploy"),     QStringLiteral("failed"), QStringLiteral("retrying"), QStringLiteral("in"),
    QStringLiteral("5s"),         QStringLiteral("the"),    QStringLiteral("request"),  QStringLiteral("was"),
    QStringLiteral("rejected"),   QStringLiteral("(403)"),  QStringLiteral("—"),        QStringLiteral("接続"),
    QStringLiteral("できません"), QStringLiteral("。"),     QStringLiteral("\n"),       QStringLiteral("a@b.example"),
    QStringLiteral("status:"),    QStringLiteral("42"),     QStringLiteral("ok,"),      QStringLiteral("「再試行」"),
};
// What may stand right before and right after a secret: anything but the letters and digits that would make it part
// of a longer word.
const QStringList kBefore{QStringLiteral(" "),  QStringLiteral("\n"), QStringLiteral("("),  QStringLiteral("「"),
                          QStringLiteral("\""), QStringLiteral("'"),  QStringLiteral(", "), QStringLiteral("は")};
const QStringList kAfter{QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral(")"),    QStringLiteral("」"),
                         QStringLiteral("."), QStringLiteral(","),  QStringLiteral("です"), QString()};

QString pick(QRandomGenerator& random, const QStringList& list) {
    return list.at(random.bounded(static_cast<int>(list.size())));
}

QString randomCase(QRandomGenerator& random, const QString& word) {
    QString cased = word;
    for (QChar& character : cased) {
        character = random.bounded(2) ? character.toUpper() : character.toLower();
    }
    return cased;
}

QString randomRun(QRandomGenerator& random, int length, const char* alphabet) {
    const auto size = static_cast<int>(qstrlen(alphabet));
    QString run;
    for (int index = 0; index < length; ++index) {
        run += QLatin1Char(alphabet[random.bounded(size)]);
    }
    return run;
}

const char* const kAlphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const char* const kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

struct Secret {
    QString text;  // as embedded
    QString value; // the part that must not be seen
};

// One secret of the given shape, with random spelling, separators and value.
Secret secretOfShape(QRandomGenerator& random, int shape) {
    switch (shape) {
    case 0: {
        static const QStringList keys{"api_key",  "apikey", "api-key",       "token",      "secret",
                                      "password", "passwd", "authorization", "access_key", "access-key"};
        static const QStringList prefixes{"", "GITHUB_", "db_", "x-", "client_", "PG", "aws_secret_"};
        static const QStringList separators{"=", ": ", " = ", ":", "\uFF1A", "\": \"", "=\""};
        const QString value = randomRun(random, 8 + random.bounded(24), kAlphanumeric) + QStringLiteral("!%$");
        return {pick(random, prefixes) + randomCase(random, pick(random, keys)) + pick(random, separators) + value,
                value};
    }
    case 1: {
        static const QStringList spaces{" ", "\t", "  ", "\u3000"};
        const QString value = randomRun(random, 20 + random.bounded(40), kBase64Url) + QStringLiteral(".~+/") +
                              randomRun(random, 4, kAlphanumeric) + QStringLiteral("==");
        return {randomCase(random, QStringLiteral("bearer")) + pick(random, spaces) + value, value};
    }
    case 2: {
        const QString credentials = randomRun(random, 1 + random.bounded(12), kAlphanumeric) + u':' +
                                    randomRun(random, 1 + random.bounded(30), kBase64Url);
        const QString value = QString::fromLatin1(credentials.toLatin1().toBase64());
        return {randomCase(random, QStringLiteral("basic")) + u' ' + value, value};
    }
    case 3: {
        static const QStringList schemes{"postgres", "redis", "mongodb+srv", "amqp", "ftp", "https", "http", "s3"};
        const QString password = randomRun(random, 6 + random.bounded(20), kAlphanumeric) + QStringLiteral("#!");
        return {randomCase(random, pick(random, schemes)) + QStringLiteral("://") + pick(random, {"", "app", "u"}) +
                    u':' + password + QStringLiteral("@db.internal:5432/main"),
                password};
    }
    case 4: {
        const QString token = QStringLiteral("eyJ") + randomRun(random, 8 + random.bounded(30), kBase64Url) + u'.' +
                              randomRun(random, 10 + random.bounded(60), kBase64Url) + u'.' +
                              randomRun(random, 16 + random.bounded(40), kBase64Url);
        return {token, token.mid(3)};
    }
    default: {
        static const QStringList prefixes{"sk-", "ghp_", "github_pat_", "xoxa-", "xoxb-", "xoxp-", "AKIA"};
        const QString prefix = randomCase(random, pick(random, prefixes));
        const QString key = prefix + randomRun(random, 16 - static_cast<int>(prefix.size()) + random.bounded(30),
                                               random.bounded(2) ? kAlphanumeric : kBase64Url);
        return {key, key};
    }
    }
}

} // namespace

class TextSafetyTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void safeMessage_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QVariant>("expected");
        const QVariant absent;
        const auto text = [](const char* value) {
            return QVariant(QString::fromUtf8(value));
        };
        QTest::newRow("absent") << absent << 180 << absent;
        QTest::newRow("only blanks") << text(" \n\t ") << 180 << absent;
        QTest::newRow("trimmed") << text("  fine \n") << 180 << text("fine");
        QTest::newRow("token value") << text("token=abc123 failed") << 180 << text("••• failed");
        QTest::newRow("bearer in an error")
            << text("401 from upstream: Authorization Bearer eyJhbGciOi.payload rejected") << 180
            << text("401 from upstream: Authorization ••• rejected");
        QTest::newRow("case-insensitive word") << text("PASSWORD: hunter2") << 180 << text("•••");
        QTest::newRow("separators run into the value") << text("secret = = x y") << 180 << text("••• y");
        QTest::newRow("address") << text("open https://example.test/a?b=c now") << 180 << text("open ••• now");
        QTest::newRow("address with a token inside") << text("see http://h/?token=x") << 180 << text("see •••");
        QTest::newRow("long identifier") << text("task 0123456789abcdef0123456789abcdef0123456789 is done") << 180
                                         << text("task ••• is done");
        QTest::newRow("39 characters stay") << text("id abcdefghijabcdefghijabcdefghijabcdefghi") << 180
                                            << text("id abcdefghijabcdefghijabcdefghijabcdefghi");
        QTest::newRow("ideographic space ends a secret")
            << text("session：x　session=abc　続き") << 180 << text("session：x　•••　続き");
        QTest::newRow("cut after masking") << text("token=x then more text") << 9 << text("••• then ");
        QTest::newRow("cut by user-perceived characters")
            << text("👍🏽👍🏽👍🏽") << 2 << text("👍🏽👍🏽");
        QTest::newRow("not trimmed again after the cut") << text("ab cd") << 3 << text("ab ");
        // JSON may carry an unpaired surrogate ("\ud83d"); the rest of the text is masked all the same.
        const QString lone(QChar(0xD83D));
        QTest::newRow("a lone surrogate before a secret")
            << QVariant(lone + QStringLiteral(" token: abc123 https://x.test/?c=1")) << 180
            << QVariant(QStringLiteral("\uFFFD ••• •••"));
        QTest::newRow("a lone low surrogate at the end")
            << QVariant(QStringLiteral("password=hunter2 ") + QChar(0xDC00)) << 180
            << QVariant(QStringLiteral("••• \uFFFD"));
        QTest::newRow("a pair stays") << text("ok 👍 password=x") << 180 << text("ok 👍 •••");
    }

    void safeMessage() {
        QFETCH(QVariant, input);
        QFETCH(int, limit);
        QFETCH(QVariant, expected);
        const std::optional<QString> in = input.isValid() ? std::optional(input.toString()) : std::nullopt;
        const std::optional<QString> out = ::safeMessage(in, limit);
        QCOMPARE(out.has_value(), expected.isValid());
        if (out) {
            QCOMPARE(*out, expected.toString());
        }
    }

    // Each credential shape, and the ordinary texts that look a little like one but stay as written.
    void credentials_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* input, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(input) << QString::fromUtf8(expected);
        };
        const auto kept = [](const char* name, const char* input) {
            QTest::newRow(name) << QString::fromUtf8(input) << QString::fromUtf8(input);
        };
        row("key: api_key", "api_key=abc123 rejected", "••• rejected");
        row("key: APIKEY, colon", "APIKEY: abc123", "•••");
        row("key: header name", "X-Api-Key: 0f3c9a was refused", "••• was refused");
        row("key: environment variable", "PGPASSWORD=hunter2 psql", "••• psql");
        row("key: passwd", "db passwd: hunter2", "db •••");
        row("key: access key with spaces", "AWS secret_access_key = wJalrXUtnFEMI/K7MDENG", "AWS •••");
        row("key: JSON", "{\"client_secret\": \"s3cr3t\", \"id\": 4}", "{\"••• \"id\": 4}");
        row("key: full-width colon", "access-key：abc 続き", "••• 続き");
        row("key: prefixed token", "refresh_token=abc next", "••• next");
        row("key: authorization with a scheme", "Authorization: Digest abc, realm", "••• realm");
        row("key: authorization with a basic credential", "authorization: Basic dXNlcjpwYXNz ok", "••• ok");
        row("key: a value that runs into the next key", "api_key=abc,password: hunter2 ok", "••• ok");
        row("key: right after an address", "see https://x.test/a,(x-Authorization\": \"v1 ok", "see ••• ok");
        kept("key: a name that only contains the word", "max_tokens: 4096 exceeded");
        kept("key: no separator", "Authorization failed for this account");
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
        kept("basic: an ordinary word after it", "Basic plan limit reached");
        kept("basic: not a credential", "Basic auth is off");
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
        row("prefix: sk-", "key sk-proj-a1B2c3D4e5F6 failed", "key ••• failed");
        row("prefix: ghp_", "(ghp_0123456789abcdefAB)", "(•••)");
        row("prefix: github_pat_", "github_pat_11ABCDE0", "•••");
        row("prefix: xoxb-, capitals", "XOXB-1234-5678-abcd", "•••");
        row("prefix: AKIA", "AKIAIOSFODNN7EXAMPLE used", "••• used");
        kept("prefix: too short", "sk-abc and AKIA123 and ghp_12345678901");
        kept("prefix: inside a word", "task-management-service-blue");
        row("letters that match ASCII ignoring case", "pa\u017F\u017Fword=hunter2 and api_\u212Aey: x", "••• and •••");
        kept("e-mail address", "Signed in as alex.rivera@example.com");
        kept("e-mail address with a secret word", "mail secret.agent@example.com or token@example.com");
    }

    void credentials() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(::safeMessage(input, kLongTextLimit).value_or(QString()), expected);
    }

    // Random host texts with secrets of every shape embedded: none of them is ever shown.
    void embeddedSecretsNeverShow() {
        QRandomGenerator random(20261206);
        for (int sample = 0; sample < 400; ++sample) {
            QString text;
            QList<Secret> secrets;
            std::array<int, 6> shapes{0, 1, 2, 3, 4, 5};
            std::shuffle(shapes.begin(), shapes.end(), random); // every shape next to every other one
            for (const int shape : shapes) {
                for (int word = random.bounded(4); word > 0; --word) {
                    text += pick(random, kFiller) + u' ';
                }
                const Secret secret = secretOfShape(random, shape);
                text += pick(random, kBefore) + secret.text + pick(random, kAfter);
                secrets.append(secret);
            }
            const QString shown = ::safeMessage(text, 100000).value_or(QString());
            for (const Secret& secret : std::as_const(secrets)) {
                // No six characters in a row of the secret may remain.
                for (qsizetype start = 0; start + 6 <= secret.value.size(); ++start) {
                    const QString piece = secret.value.mid(start, 6);
                    QVERIFY2(!shown.contains(piece), qPrintable(QStringLiteral("%1\n=> %2").arg(text, shown)));
                }
            }
        }
    }

    // Long texts built to make a pattern try again at every position: each is masked in one pass.
    void longHostTextsStayFast_data() {
        QTest::addColumn<QString>("input");
        const auto row = [](const char* name, const char* unit, int times) {
            QTest::newRow(name) << QString::fromUtf8(unit).repeated(times);
        };
        row("addresses without an at sign", "a://", 100000);
        row("an address with a colon and no at sign", "x://u:", 60000);
        row("keys without a value", "api_key api_key", 30000);
        row("separators", ": = ", 100000);
        row("token headers", "eyJa.", 80000);
        row("unfinished tokens", "eyJaaaaaaaaaaaaaaa.b", 20000);
        row("prefixes", "-sk-", 100000);
        row("basic words", "basic ", 60000);
        row("bearer words", "bearer\t", 60000);
        row("long run", "a", 400000);
        row("runs of 39", "abcdefghijabcdefghijabcdefghijabcdefghi ", 10000);
    }

    void longHostTextsStayFast() {
        QFETCH(QString, input);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(::safeMessage(input, kShortTextLimit).has_value());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    void cleanLabel_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("absent") << QVariant() << QVariant();
        QTest::newRow("blank") << QVariant(QStringLiteral(" \n ")) << QVariant();
        QTest::newRow("lines joined") << QVariant(QStringLiteral("\n first\nsecond \n"))
                                      << QVariant(QStringLiteral("first second"));
        QTest::newRow("carriage returns joined too")
            << QVariant(QStringLiteral("a\r\nb\rc")) << QVariant(QStringLiteral("a b c"));
        QTest::newRow("cut at 100") << QVariant(QString(150, QLatin1Char('x')))
                                    << QVariant(QString(100, QLatin1Char('x')));
        QTest::newRow("family emoji counts once") << QVariant(QStringLiteral("👨‍👩‍👧").repeated(101))
                                                  << QVariant(QStringLiteral("👨‍👩‍👧").repeated(100));
    }

    void cleanLabel() {
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        const std::optional<QString> in = input.isValid() ? std::optional(input.toString()) : std::nullopt;
        const std::optional<QString> out = ::cleanLabel(in);
        QCOMPARE(out.has_value(), expected.isValid());
        if (out) {
            QCOMPARE(*out, expected.toString());
        }
    }
};

VODU_TEST_SUITE(TextSafetyTest)
#include "TextSafetyTest.moc"
