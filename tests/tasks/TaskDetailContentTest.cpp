#include "tasks/TaskDetailContent.h"
#include "TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

QJsonObject json(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QStringList headings(const QList<TaskSection>& sections) {
    QStringList result;
    for (const TaskSection& section : sections) {
        result.append(section.heading);
    }
    return result;
}

const Copy english{false};
const Copy japanese{true};

} // namespace

class TaskDetailContentTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainPreview_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        QTest::newRow("link keeps its text") << "See [the report](https://x.example/r) now"
                                             << "See the report now";
        QTest::newRow("heading markers and emphasis") << "## Summary\n\nAnswered **118 of 120** `items`"
                                                      << "Summary Answered 118 of 120 items";
        QTest::newRow("white space folded, ideographic space too") << "  a\t\tb\n\n\u3000c  "
                                                                   << "a b c";
        QTest::newRow("hash without space stays") << "#hashtag"
                                                  << "#hashtag";
        QTest::newRow("exactly 240 characters") << QString(240, u'x') << QString(240, u'x');
        QTest::newRow("300 characters of Markdown")
            << QStringLiteral("**") + QString(300, u'y') + QStringLiteral("**") << QString(240, u'y') + u'…';
        // Cut by user-perceived characters: a decomposed é is one character of two code units.
        const QString accented = QStringLiteral("e\u0301");
        QTest::newRow("combining marks count once") << accented.repeated(250) << accented.repeated(240) + u'…';
    }

    void plainPreview() {
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QCOMPARE(::plainPreview(text), preview);
    }

    void safeTaskURL_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://app.vodu.ai/tasks/t1" << true;
        QTest::newRow("http with port, query, fragment") << "http://example.com:8080/a?b=c#d" << true;
        QTest::newRow("scheme in capitals") << "HTTPS://EXAMPLE.COM/" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("javascript disguised") << "JavaScript://example.com/%0Aalert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("custom scheme") << "codex://threads/1" << false;
        QTest::newRow("user name") << "https://alice@example.com/" << false;
        QTest::newRow("user and password") << "https://alice:pw@example.com/" << false;
        QTest::newRow("password only") << "https://:pw@example.com/" << false;
        QTest::newRow("empty user part") << "https://@example.com/" << false;
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("no scheme") << "example.com/a" << false;
        QTest::newRow("space inside") << "https://exa mple.com/" << false;
        QTest::newRow("empty") << "" << false;
    }

    void safeTaskURL() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const std::optional<QUrl> url = ::safeTaskURL(text);
        QCOMPARE(url.has_value(), accepted);
        if (url) {
            QVERIFY(url->scheme() == u"https" || url->scheme() == u"http");
        }
    }

    void links() {
        const QJsonObject detail = json("{\"links\":["
                                        "{\"url\":\"https://app.vodu.ai/tasks/t1\",\"label\":\"Open in workspace\"},"
                                        "{\"url\":\"javascript:alert(1)\",\"label\":\"Run\"},"
                                        "{\"url\":\"file:///etc/passwd\",\"label\":\"Passwords\"},"
                                        "{\"url\":\"https://bob:secret@evil.example/\",\"label\":\"Login\"},"
                                        "{\"url\":\"https://docs.example.org/q3\"},"
                                        "{\"url\":\"https://docs.example.org/empty\",\"label\":\"\"},"
                                        "{\"url\":42,\"label\":\"Not an address\"},"
                                        "\"https://not-an-object.example/\","
                                        "{\"label\":\"No address\"}]}");
        const QList<TaskLink> links = taskDetailLinks(detail);
        QCOMPARE(links.size(), 3);
        QCOMPARE(links.at(0).title, QStringLiteral("Open in workspace"));
        QCOMPARE(links.at(0).url, QUrl(QStringLiteral("https://app.vodu.ai/tasks/t1")));
        QCOMPARE(links.at(1).title, QStringLiteral("docs.example.org"));
        QCOMPARE(links.at(2).title, QStringLiteral("docs.example.org"));
    }

    void criteriaCard_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("inJapanese");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one") << 1 << false << "Success criteria · 1" << QStringList{"1  c1"};
        QTest::newRow("two") << 2 << false << "Success criteria · 2" << QStringList{"1  c1", "2  c2"};
        QTest::newRow("five") << 5 << false << "Success criteria · 5" << QStringList{"1  c1", "2  c2", "3 more"};
        QTest::newRow("five, Japanese") << 5 << true << "成功条件 · 5 件" << QStringList{"1  c1", "2  c2", "ほか 3 件"};
    }

    void criteriaCard() {
        QFETCH(int, count);
        QFETCH(bool, inJapanese);
        QFETCH(QString, heading);
        QFETCH(QStringList, rows);
        QJsonArray criteria;
        for (int index = 1; index <= count; ++index) {
            criteria.append(QStringLiteral("c") + QString::number(index));
        }
        criteria.append(7); // not a criterion
        const QJsonObject detail{{"purpose", QJsonObject{{"successCriteria", criteria}}}};
        const QList<TaskCard> cards =
            taskDetailCards(detail, QStringLiteral("running"), inJapanese ? japanese : english);
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().heading, heading);
        QCOMPARE(cards.first().rows, rows);
        QCOMPARE(cards.first().tint.resolve(Appearance::light), Theme::accent.resolve(Appearance::light));
        QCOMPARE(cards.first().fill.resolve(Appearance::dark), QColor(0x22, 0x2F, 0x3C));
    }

    void resultCardColours_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("lightTint");
        QTest::addColumn<QColor>("darkFill");
        QTest::newRow("succeeded") << "succeeded" << QColor(0x18, 0x7A, 0x2D) << QColor(0x21, 0x31, 0x28);
        QTest::newRow("merge_ready") << "merge_ready" << QColor(0x18, 0x7A, 0x2D) << QColor(0x21, 0x31, 0x28);
        QTest::newRow("failed") << "failed" << QColor(0xB4, 0x23, 0x23) << QColor(0x35, 0x24, 0x24);
        QTest::newRow("stopped") << "stopped" << QColor(0x00, 0x75, 0xDE) << QColor(0x22, 0x2F, 0x3C);
    }

    void resultCardColours() {
        QFETCH(QString, state);
        QFETCH(QColor, lightTint);
        QFETCH(QColor, darkFill);
        const QList<TaskCard> cards = taskDetailCards(json(R"({"result":"Done."})"), state, english);
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().heading, QStringLiteral("Result summary"));
        QCOMPARE(cards.first().rows, QStringList{"Done."});
        QCOMPARE(cards.first().tint.resolve(Appearance::light), lightTint);
        QCOMPARE(cards.first().fill.resolve(Appearance::dark), darkFill);
    }

    void sections_data() {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("switches"); // bits: 1 full result, 2 all criteria, 4 technical
        QTest::addColumn<QStringList>("expected");
        const QString full = R"({"instruction":"Do X","result":"R","error":"E","truncated":true,
            "purpose":{"persona":"P","expectedValue":"V","successCriteria":["a","b"]},
            "report":{"risks":["r1"],"testsRun":["t1","t2"],"evidenceRefs":[],"unresolvedItems":[3,"u1"]},
            "technicalInstruction":"TI","technicalResult":"TR"})";
        QTest::newRow("all switches off")
            << full << "Label" << 0
            << QStringList{"Request", "For", "Expected outcome", "Tests reported", "Unresolved items", "Risks",
                           "Error",   ""};
        QTest::newRow("all switches on") << full << "Label" << 7
                                         << QStringList{"Request",
                                                        "For",
                                                        "Expected outcome",
                                                        "All success criteria",
                                                        "Full result",
                                                        "Tests reported",
                                                        "Unresolved items",
                                                        "Risks",
                                                        "Error",
                                                        "",
                                                        "Execution instructions · technical details",
                                                        "Original report · technical details"};
        QTest::newRow("instruction equal to the label") << R"({"instruction":"Do X","result":"R"})"
                                                        << "Do X" << 0 << QStringList{};
        QTest::newRow("no result yet") << "{}"
                                       << "Task" << 7 << QStringList{"Result"};
        QTest::newRow("technical switch with one field")
            << R"({"result":"R","technicalResult":"TR","truncated":false})"
            << "Task" << 4 << QStringList{"Original report · technical details"};
        QTest::newRow("wrong types count as missing")
            << R"({"instruction":5,"result":["R"],"purpose":"P","report":[],"truncated":"true"})"
            << "Task" << 7 << QStringList{"Result"};
    }

    void sections() {
        QFETCH(QString, detail);
        QFETCH(QString, label);
        QFETCH(int, switches);
        QFETCH(QStringList, expected);
        const TaskDetailSwitches on{(switches & 1) != 0, (switches & 2) != 0, (switches & 4) != 0};
        QCOMPARE(headings(taskDetailSections(json(detail), label, on, english)), expected);
    }

    void sectionTexts() {
        const QJsonObject detail = json(R"({"purpose":{"successCriteria":["a","b","c","d","e"]},
            "report":{"testsRun":["t1",9,"t2"]},"truncated":true})");
        const QList<TaskSection> sections = taskDetailSections(detail, "Task", {false, true, false}, english);
        QCOMPARE(sections.at(0), (TaskSection{"All success criteria", "1. a\n2. b\n3. c\n4. d\n5. e"}));
        QCOMPARE(sections.at(1), (TaskSection{"Result", "No result yet."}));
        QCOMPARE(sections.at(2), (TaskSection{"Tests reported", "• t1\n• t2"}));
        QCOMPARE(sections.at(3), (TaskSection{"", "Showing an excerpt of this long task."}));
        const QList<TaskSection> inJapanese = taskDetailSections(detail, "Task", {false, true, false}, japanese);
        QCOMPARE(inJapanese.at(0).heading, QStringLiteral("成功条件 · 全件"));
        QCOMPARE(inJapanese.at(1), (TaskSection{"結果", "結果はまだありません。"}));
        QCOMPARE(inJapanese.at(2).heading, QStringLiteral("実施したテスト"));
    }

    void fingerprint() {
        const QJsonObject first = json(R"({"result":"R","instruction":"I"})");
        const QJsonObject reordered = json(R"({"instruction":"I","result":"R"})");
        const QString base = taskDetailFingerprint("running", "L", {}, first);
        QCOMPARE(taskDetailFingerprint("running", "L", {}, reordered), base);
        QVERIFY(taskDetailFingerprint("succeeded", "L", {}, first) != base);
        QVERIFY(taskDetailFingerprint("running", "M", {}, first) != base);
        QVERIFY(taskDetailFingerprint("running", "L", {true, false, false}, first) != base);
        QVERIFY(taskDetailFingerprint("running", "L", {false, false, true}, first) != base);
        QVERIFY(taskDetailFingerprint("running", "L", {}, json(R"({"result":"R2","instruction":"I"})")) != base);
        QVERIFY(base.startsWith(QStringLiteral("running|L|false|false|false{")));
    }

    void cleanSectionText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("trimmed") << "\n  body \n"
                                 << "body";
        QTest::newRow("heading markers on every line") << "## Title\ntext\n### Sub\nmore"
                                                       << "Title\ntext\nSub\nmore";
        QTest::newRow("seven hashes are not a heading") << "####### x"
                                                        << "####### x";
        QTest::newRow("hash inside a line stays") << "issue #12"
                                                  << "issue #12";
        QTest::newRow("Windows line ends") << "a\r\nb\rc"
                                           << "a\nb\nc";
    }

    void cleanSectionText() {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(::cleanSectionText(text), cleaned);
    }
};

VODU_TEST_SUITE(TaskDetailContentTest)
#include "TaskDetailContentTest.moc"
