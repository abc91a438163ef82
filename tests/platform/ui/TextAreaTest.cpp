#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/ui/TextArea.h"

namespace {

// The character format in effect just after `position`.
QTextCharFormat FormatAt(QTextDocument* document, int position) {
    QTextCursor cursor(document);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

TEST(TextArea, StyledTextShowsEveryRunWithItsStyle) {
    rb::TextArea area;
    area.StyledText().SetRTFData(
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}plain {\\b bold} {\\cf1 red}\\par next}");
    QTextDocument* document = area.Editor()->document();
    EXPECT_EQ(area.Text(), QStringLiteral("plain bold red\nnext"));
    EXPECT_FALSE(FormatAt(document, 0).font().bold());
    EXPECT_TRUE(FormatAt(document, 6).font().bold());
    EXPECT_EQ(FormatAt(document, 11).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(area.Editor()->textCursor().position(), 0);

    // New data replaces the old, and the old document goes with it.
    QPointer<QTextDocument> old = document;
    area.StyledText().SetRTFData("{\\rtf1 again}");
    EXPECT_EQ(area.Text(), QStringLiteral("again"));
    EXPECT_TRUE(old.isNull());
    area.StyledText().SetRTFData("not rtf");
    EXPECT_TRUE(area.Text().isEmpty());
}

// A large imprint with many style runs: shown run by run into the live view, this took minutes.
// Within one paragraph only the first kMaxStyleRunsPerParagraph runs keep their style; the text
// stays whole, and the next paragraph has its own styles again.
TEST(TextArea, LargeStyledTextIsShownWhole) {
    const int pairs = rb::kMaxStyleRunsPerParagraph;  // twice as many runs as are styled
    const QByteArray manyRuns = QByteArray("\\b x \\b0 y ").repeated(pairs);
    const QByteArray manyParagraphs = QByteArray("\\b x \\b0 y \\par ").repeated(20000);
    rb::TextArea area;
    area.Widget()->resize(400, 300);
    area.Widget()->show();
    area.StyledText().SetRTFData("{\\rtf1 " + manyRuns + "\\par \\b z \\b0 w " + manyParagraphs +
                                 "}");
    EXPECT_EQ(area.StyledText().Runs().size(), size_t(2 * pairs + 2 + 40000));
    const QString text = area.Text();
    EXPECT_EQ(text.size(), 4 * pairs + 5 + 20000 * 5);
    EXPECT_EQ(text.count(QLatin1Char('x')), pairs + 20000);

    QTextDocument* document = area.Editor()->document();
    const int styledEnd = 4 * (pairs / 2);  // each pair "x y " is four characters
    EXPECT_TRUE(FormatAt(document, styledEnd - 4).font().bold());
    EXPECT_FALSE(FormatAt(document, styledEnd - 2).font().bold());
    // Past the bound: all in the last style shown, which was plain.
    for (int pos : {styledEnd, styledEnd + 2, 4 * pairs - 4})
        EXPECT_FALSE(FormatAt(document, pos).font().bold()) << pos;
    const int next = 4 * pairs + 1;  // after the paragraph break: "z w "
    EXPECT_EQ(text.mid(next, 4), QStringLiteral("z w "));
    EXPECT_TRUE(FormatAt(document, next).font().bold());
    EXPECT_FALSE(FormatAt(document, next + 2).font().bold());
    EXPECT_TRUE(FormatAt(document, text.size() - 4).font().bold());
}

}  // namespace
