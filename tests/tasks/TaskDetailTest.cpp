#include "TasksArea.h"
#include "TestRegistry.h"
#include "tasks/TaskBodyView.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextCursor>

namespace {

const QJsonObject kTask = json(R"({"key":"t1","label":"Weekly digest","state":"succeeded"})");

// Lists `task` alone and shows `detail` as its answer, optionally with the full result switched on.
void showTask(TasksArea& area, const QJsonObject& detail, bool fullResult = false, const QJsonObject& task = kTask) {
    area.tasks.renderTasks(QJsonObject{{"items", QJsonArray{task}}});
    area.tasks.renderTaskDetail(detail);
    if (fullResult) {
        area.tasks.toggleResult();
    }
}

TaskBodyView* body(const TasksArea& area) {
    return area.view<TaskBodyView>("taskBody");
}

void selectBodyText(const TasksArea& area, int from, int to) {
    QTextCursor selection(body(area)->document());
    selection.setPosition(from);
    selection.setPosition(to, QTextCursor::KeepAnchor);
    body(area)->setTextCursor(selection);
}

QStringList cardRows(const TasksArea& area) {
    QStringList texts;
    for (const QLabel* label : area.view<QWidget>("taskVisuals")->findChildren<QLabel*>(QStringLiteral("cardRow"))) {
        texts.append(label->text());
    }
    return texts;
}

QList<QPushButton*> linkButtonsOf(const TasksArea& area) {
    return area.view<QWidget>("taskLinks")->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
}

// The character format of the first occurrence of `text` in the body.
QTextCharFormat formatOf(const TasksArea& area, const QString& text) {
    QTextCursor probe(body(area)->document());
    probe.setPosition(body(area)->document()->find(text).selectionStart() + 1);
    return probe.charFormat();
}

const QJsonObject kFiveCriteria =
    json(R"({"result":"Posted **on time**.","purpose":{"successCriteria":["a","b","c","d","e"]}})");

} // namespace

class TaskDetailTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<TasksArea> m_area;
    TasksArea& area() { return *m_area; }
    QPushButton* button(const char* name) { return m_area->view<QPushButton>(name); }

private Q_SLOTS:
    void init() { m_area = std::make_unique<TasksArea>(); }
    void cleanup() { m_area.reset(); }

    void sameDetailTwiceRendersOnce() {
        const QJsonObject detail = json(R"({"instruction":"Post the digest","result":"Posted **on time**."})");
        showTask(area(), detail);
        QVERIFY(area().bodyText().startsWith(QStringLiteral("Request\nPost the digest\n")));
        selectBodyText(area(), 8, 12);
        area().tasks.renderTaskDetail(json(R"({"result":"Posted **on time**.","instruction":"Post the digest"})"));
        QCOMPARE(body(area())->textCursor().selectedText(),
                 QStringLiteral("Post")); // untouched

        // A switch always draws again, and its button then says how to go back.
        QVERIFY(!button("resultButton")->isHidden());
        QCOMPARE(button("resultButton")->text(), QStringLiteral("Read full result"));
        button("resultButton")->click();
        QVERIFY(!body(area())->textCursor().hasSelection());
        QVERIFY(area().bodyText().contains(QStringLiteral("Full result\nPosted on time.\n")));
        QCOMPARE(button("resultButton")->text(), QStringLiteral("Hide full result"));
        button("resultButton")->click();
        QVERIFY(!area().bodyText().contains(QStringLiteral("Full result")));

        // The next snapshot asks again and the request fails: the body says so, and the same detail coming again is
        // drawn again.
        area().tasks.renderTasks(QJsonObject{{"items", QJsonArray{kTask}}});
        area().commands.complete(area().lastCommand(), false);
        QCOMPARE(area().bodyText(), QStringLiteral("Task content is unavailable. Refresh to try again."));
        area().tasks.renderTaskDetail(detail);
        QVERIFY(area().bodyText().startsWith(QStringLiteral("Request\nPost the digest\n")));
        // A new state draws the same detail again.
        selectBodyText(area(), 8, 12);
        showTask(area(), detail, false, json(R"({"key":"t1","label":"Weekly digest","state":"failed"})"));
        QVERIFY(!body(area())->textCursor().hasSelection());
    }

    void switchesShownForTheDetail() {
        showTask(area(), json(R"({"instruction":"Just this"})"));
        QVERIFY(area().view<QWidget>("detailActions")->isHidden());
        QVERIFY(area().view<QWidget>("taskVisuals")->isHidden());
        showTask(area(), json(R"({"technicalResult":"T"})"));
        QVERIFY(!area().view<QWidget>("detailActions")->isHidden());
        QVERIFY(button("resultButton")->isHidden());
        QVERIFY(button("criteriaButton")->isHidden());
        QVERIFY(!button("technicalButton")->isHidden());
    }

    void fiveCriteria() {
        showTask(area(), kFiveCriteria);
        QCOMPARE(cardRows(area()), (QStringList{"Posted on time.", "1  a", "2  b", "3 more"}));
        QCOMPARE(button("criteriaButton")->text(), QStringLiteral("Show all criteria"));
        button("criteriaButton")->click();
        QCOMPARE(button("criteriaButton")->text(), QStringLiteral("Hide all criteria"));
        QVERIFY2(area().bodyText().contains(QStringLiteral("All success criteria\n1. a\n2. b\n3. c\n4. d\n5. e\n")),
                 qPrintable(area().bodyText()));
    }

    // Rich text from inline Markdown without heading markers, recoloured in place when the appearance changes.
    void bodyIsMarkdownInTheThemeColours() {
        setWindowAppearance(&area().parent, Appearance::light);
        showTask(area(),
                 QJsonObject{
                     {"result", "## Summary\nAnswered **118** of `120` *now*, see [the draft](https://x.example/d)."},
                     {"truncated", true}},
                 true);
        QCOMPARE(area().bodyText(), QStringLiteral("Full result\nSummary\nAnswered 118 of 120 now, see the draft.\n\n"
                                                   "Showing an excerpt of this long task.\n"));
        QCOMPARE(formatOf(area(), "118").fontWeight(), int(QFont::DemiBold));
        QVERIFY(formatOf(area(), "120").fontFixedPitch());
        QVERIFY(formatOf(area(), "now").fontItalic());
        QCOMPARE(formatOf(area(), "the draft").anchorHref(), QStringLiteral("https://x.example/d"));
        selectBodyText(area(), 0, 4);
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            setWindowAppearance(&area().parent, appearance);
            QCOMPARE(formatOf(area(), "Full result").foreground().color(), Theme::secondary.resolve(appearance));
            QCOMPARE(formatOf(area(), "Answered").foreground().color(), Theme::text.resolve(appearance));
            QCOMPARE(formatOf(area(), "the draft").foreground().color(), Theme::accent.resolve(appearance));
        }
        QCOMPARE(body(area())->textCursor().selectedText(), QStringLiteral("Full"));
    }

    void anotherTaskStartsWithSwitchesOff() {
        area().tasks.renderTasks(QJsonObject{{"items", QJsonArray{kTask, json(R"({"key":"t2","label":"Other"})")}}});
        area().tasks.renderTaskDetail(kFiveCriteria);
        button("criteriaButton")->click();
        QCOMPARE(button("criteriaButton")->text(), QStringLiteral("Hide all criteria"));
        area().clickRow(1);
        QCOMPARE(area().tasks.selectedTaskKey(), QStringLiteral("t2"));
        QVERIFY(area().tasks.selectedDetail().isEmpty());
        QVERIFY(area().view<QWidget>("detailActions")->isHidden());
        QVERIFY(area().view<QWidget>("taskVisuals")->isHidden());
        area().tasks.renderTaskDetail(kFiveCriteria);
        QCOMPARE(button("criteriaButton")->text(), QStringLiteral("Show all criteria"));
        QVERIFY(!area().bodyText().contains(QStringLiteral("All success criteria")));
    }

    // Only safe http(s) links of the right shape become buttons; a missing or empty label is the host's name.
    void linkButtons() {
        showTask(area(), json("{\"links\":[{\"url\":\"https://app.vodu.ai/tasks/t1\",\"label\":\"Open in workspace\"},"
                              "{\"url\":\"javascript:alert(document.cookie)\",\"label\":\"Run\"},"
                              "{\"url\":\"file:///etc/passwd\",\"label\":\"Passwords\"},"
                              "{\"url\":\"https://admin@intranet.example/\",\"label\":\"Admin\"},"
                              "{\"url\":\"https://bob:secret@evil.example/\",\"label\":\"Login\"},"
                              "{\"url\":42,\"label\":\"Not an address\"},\"https://not-an-object.example/\","
                              "{\"label\":\"No address\"},{\"url\":\"https://x.example/e\",\"label\":\"\"},"
                              "{\"url\":\"https://docs.example.org/q3\"}]}"));
        const QList<QPushButton*> buttons = linkButtonsOf(area());
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons.at(0)->text(), QStringLiteral("Open in workspace"));
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("x.example"));
        QCOMPARE(buttons.at(2)->text(), QStringLiteral("docs.example.org"));
        QCOMPARE(buttons.at(2)->toolTip(), QStringLiteral("https://docs.example.org/q3"));
        buttons.at(2)->click();
        const QList<QUrl> opened{QUrl(QStringLiteral("https://docs.example.org/q3"))};
        QCOMPARE(area().platform.openedUrls, opened);
        // openTaskLink checks the address again.
        QPushButton unsafe;
        unsafe.setToolTip(QStringLiteral("javascript:alert(1)"));
        area().tasks.openTaskLink(&unsafe);
        area().tasks.openTaskLink(nullptr);
        QCOMPARE(area().platform.openedUrls, opened);

        showTask(area(), json("{\"links\":[{\"url\":\"javascript:alert(1)\"}]}"));
        QVERIFY(linkButtonsOf(area()).isEmpty());
        QVERIFY(area().view<QWidget>("taskLinks")->isHidden());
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
        showTask(area(), QJsonObject{{"result", QStringLiteral("Open [this](") + href + QStringLiteral(") now.")}},
                 true);
        QCOMPARE(formatOf(area(), "this").anchorHref(), href);
        const QString before = area().bodyText();
        Q_EMIT body(area())->anchorClicked(QUrl(href));
        QCOMPARE(area().platform.openedUrls.size(), opened ? 1 : 0);
        // The view itself never navigates.
        QCOMPARE(area().bodyText(), before);
        QVERIFY(body(area())->source().isEmpty());
    }
};

VODU_TEST_SUITE(TaskDetailTest)
#include "TaskDetailTest.moc"
