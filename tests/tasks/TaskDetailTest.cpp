#include "Harness.h"
#include "TestRegistry.h"
#include "tasks/TaskBodyView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextCursor>

namespace {

QJsonObject json(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

const QJsonObject kTask = json(R"({"key":"t1","label":"Weekly digest","state":"succeeded"})");

// Lists `task` alone and shows `detail` as its answer, optionally with the full result switched on.
void showTask(AppDelegate& app, const QJsonObject& detail, bool fullResult = false, const QJsonObject& task = kTask) {
    app.tasks().renderTasks(QJsonObject{{"items", QJsonArray{task}}});
    app.tasks().renderTaskDetail(detail);
    if (fullResult) {
        app.tasks().toggleResult();
    }
}

QString bodyText(AppDelegate& app) {
    return view<TaskBodyView>(app, "taskBody")->document()->toPlainText();
}

void selectBodyText(AppDelegate& app, int from, int to) {
    QTextCursor selection(view<TaskBodyView>(app, "taskBody")->document());
    selection.setPosition(from);
    selection.setPosition(to, QTextCursor::KeepAnchor);
    view<TaskBodyView>(app, "taskBody")->setTextCursor(selection);
}

QStringList cardRows(AppDelegate& app) {
    QStringList texts;
    for (const QLabel* label : view<QWidget>(app, "taskVisuals")->findChildren<QLabel*>(QStringLiteral("cardRow"))) {
        texts.append(label->text());
    }
    return texts;
}

QList<QPushButton*> linkButtonsOf(AppDelegate& app) {
    return view<QWidget>(app, "taskLinks")->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
}

// The character format of the first occurrence of `text` in the body.
QTextCharFormat formatOf(AppDelegate& app, const QString& text) {
    QTextCursor probe(view<TaskBodyView>(app, "taskBody")->document());
    probe.setPosition(view<TaskBodyView>(app, "taskBody")->document()->find(text).selectionStart() + 1);
    return probe.charFormat();
}

const QJsonObject kFiveCriteria =
    json(R"({"result":"Posted **on time**.","purpose":{"successCriteria":["a","b","c","d","e"]}})");

} // namespace

class TaskDetailTest final : public HarnessTest {
    Q_OBJECT

private Q_SLOTS:
    void sameDetailTwiceRendersOnce() {
        const QJsonObject detail = json(R"({"instruction":"Post the digest","result":"Posted **on time**."})");
        showTask(app(), detail);
        QVERIFY(bodyText(app()).startsWith(QStringLiteral("Request\nPost the digest\n")));
        selectBodyText(app(), 8, 12);
        app().tasks().renderTaskDetail(json(R"({"result":"Posted **on time**.","instruction":"Post the digest"})"));
        QCOMPARE(view<TaskBodyView>(app(), "taskBody")->textCursor().selectedText(),
                 QStringLiteral("Post")); // untouched

        // A switch always draws again, and its button then says how to go back.
        QVERIFY(!view<QPushButton>(app(), "resultButton")->isHidden());
        QCOMPARE(view<QPushButton>(app(), "resultButton")->text(), QStringLiteral("Read full result"));
        view<QPushButton>(app(), "resultButton")->click();
        QVERIFY(!view<TaskBodyView>(app(), "taskBody")->textCursor().hasSelection());
        QVERIFY(bodyText(app()).contains(QStringLiteral("Full result\nPosted on time.\n")));
        QCOMPARE(view<QPushButton>(app(), "resultButton")->text(), QStringLiteral("Hide full result"));
        view<QPushButton>(app(), "resultButton")->click();
        QVERIFY(!bodyText(app()).contains(QStringLiteral("Full result")));

        // The next snapshot's request fails at once (no host); that must not hide the same detail coming again.
        showTask(app(), detail);
        QVERIFY(bodyText(app()).contains(QStringLiteral("Post the digest")));
        // A new state draws the same detail again.
        const QString drawn = app().tasks().renderedDetail();
        showTask(app(), detail, false, json(R"({"key":"t1","label":"Weekly digest","state":"failed"})"));
        QVERIFY(app().tasks().renderedDetail() != drawn);
    }

    void switchesShownForTheDetail() {
        showTask(app(), json(R"({"instruction":"Just this"})"));
        QVERIFY(view<QWidget>(app(), "detailActions")->isHidden());
        QVERIFY(view<QWidget>(app(), "taskVisuals")->isHidden());
        showTask(app(), json(R"({"technicalResult":"T"})"));
        QVERIFY(!view<QWidget>(app(), "detailActions")->isHidden());
        QVERIFY(view<QPushButton>(app(), "resultButton")->isHidden());
        QVERIFY(view<QPushButton>(app(), "criteriaButton")->isHidden());
        QVERIFY(!view<QPushButton>(app(), "technicalButton")->isHidden());
    }

    void fiveCriteria() {
        showTask(app(), kFiveCriteria);
        QCOMPARE(cardRows(app()), (QStringList{"Posted on time.", "1  a", "2  b", "3 more"}));
        QCOMPARE(view<QPushButton>(app(), "criteriaButton")->text(), QStringLiteral("Show all criteria"));
        view<QPushButton>(app(), "criteriaButton")->click();
        QCOMPARE(view<QPushButton>(app(), "criteriaButton")->text(), QStringLiteral("Hide all criteria"));
        QVERIFY2(bodyText(app()).contains(QStringLiteral("All success criteria\n1. a\n2. b\n3. c\n4. d\n5. e\n")),
                 qPrintable(bodyText(app())));
    }

    // Rich text from inline Markdown without heading markers, recoloured in place when the appearance changes.
    void bodyIsMarkdownInTheThemeColours() {
        setWindowAppearance(app().window(), Appearance::light);
        showTask(app(),
                 QJsonObject{
                     {"result", "## Summary\nAnswered **118** of `120` *now*, see [the draft](https://x.example/d)."},
                     {"truncated", true}},
                 true);
        QCOMPARE(bodyText(app()), QStringLiteral("Full result\nSummary\nAnswered 118 of 120 now, see the draft.\n\n"
                                                 "Showing an excerpt of this long task.\n"));
        QCOMPARE(formatOf(app(), "118").fontWeight(), int(QFont::DemiBold));
        QVERIFY(formatOf(app(), "120").fontFixedPitch());
        QVERIFY(formatOf(app(), "now").fontItalic());
        QCOMPARE(formatOf(app(), "the draft").anchorHref(), QStringLiteral("https://x.example/d"));
        selectBodyText(app(), 0, 4);
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            setWindowAppearance(app().window(), appearance);
            QCOMPARE(formatOf(app(), "Full result").foreground().color(), Theme::secondary.resolve(appearance));
            QCOMPARE(formatOf(app(), "Answered").foreground().color(), Theme::text.resolve(appearance));
            QCOMPARE(formatOf(app(), "the draft").foreground().color(), Theme::accent.resolve(appearance));
        }
        QCOMPARE(view<TaskBodyView>(app(), "taskBody")->textCursor().selectedText(), QStringLiteral("Full"));
    }

    void anotherTaskStartsWithSwitchesOff() {
        app().tasks().renderTasks(QJsonObject{{"items", QJsonArray{kTask, json(R"({"key":"t2","label":"Other"})")}}});
        app().tasks().renderTaskDetail(kFiveCriteria);
        view<QPushButton>(app(), "criteriaButton")->click();
        QVERIFY(app().tasks().showsAllCriteria());
        view<QTableView>(app(), "taskTable")->selectRow(1);
        QCOMPARE(app().tasks().selectedTaskKey(), QStringLiteral("t2"));
        QVERIFY(!app().tasks().showsAllCriteria());
        QVERIFY(app().tasks().selectedDetail().isEmpty());
        QVERIFY(view<QWidget>(app(), "taskVisuals")->isHidden());
    }

    // Only safe http(s) links of the right shape become buttons; a missing or empty label is the host's name.
    void linkButtons() {
        showTask(app(), json("{\"links\":[{\"url\":\"https://app.vodu.ai/tasks/t1\",\"label\":\"Open in workspace\"},"
                             "{\"url\":\"javascript:alert(document.cookie)\",\"label\":\"Run\"},"
                             "{\"url\":\"file:///etc/passwd\",\"label\":\"Passwords\"},"
                             "{\"url\":\"https://admin@intranet.example/\",\"label\":\"Admin\"},"
                             "{\"url\":\"https://bob:secret@evil.example/\",\"label\":\"Login\"},"
                             "{\"url\":42,\"label\":\"Not an address\"},\"https://not-an-object.example/\","
                             "{\"label\":\"No address\"},{\"url\":\"https://x.example/e\",\"label\":\"\"},"
                             "{\"url\":\"https://docs.example.org/q3\"}]}"));
        const QList<QPushButton*> buttons = linkButtonsOf(app());
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons.at(0)->text(), QStringLiteral("Open in workspace"));
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("x.example"));
        QCOMPARE(buttons.at(2)->text(), QStringLiteral("docs.example.org"));
        QCOMPARE(buttons.at(2)->toolTip(), QStringLiteral("https://docs.example.org/q3"));
        buttons.at(2)->click();
        const QList<QUrl> opened{QUrl(QStringLiteral("https://docs.example.org/q3"))};
        QCOMPARE(m_harness->fake->openedUrls, opened);
        // openTaskLink checks the address again.
        QPushButton unsafe;
        unsafe.setToolTip(QStringLiteral("javascript:alert(1)"));
        app().tasks().openTaskLink(&unsafe);
        app().tasks().openTaskLink(nullptr);
        QCOMPARE(m_harness->fake->openedUrls, opened);

        showTask(app(), json("{\"links\":[{\"url\":\"javascript:alert(1)\"}]}"));
        QVERIFY(linkButtonsOf(app()).isEmpty());
        QVERIFY(view<QWidget>(app(), "taskLinks")->isHidden());
    }

    void bodyLinkClicks_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://x.example/d" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///home/user/.ssh/id_ed25519" << false;
        QTest::newRow("credentials") << "https://user:pw@x.example/" << false;
        QTest::newRow("relative") << "reports/draft.md" << false;
    }

    void bodyLinkClicks() {
        QFETCH(QString, href);
        QFETCH(bool, opened);
        showTask(app(), QJsonObject{{"result", QStringLiteral("Open [this](") + href + QStringLiteral(") now.")}},
                 true);
        QCOMPARE(formatOf(app(), "this").anchorHref(), href);
        const QString before = bodyText(app());
        Q_EMIT view<TaskBodyView>(app(), "taskBody")->anchorClicked(QUrl(href));
        QCOMPARE(m_harness->fake->openedUrls.size(), opened ? 1 : 0);
        // The view itself never navigates.
        QCOMPARE(bodyText(app()), before);
        QVERIFY(view<TaskBodyView>(app(), "taskBody")->source().isEmpty());
    }
};

VODU_TEST_SUITE(TaskDetailTest)
#include "TaskDetailTest.moc"
