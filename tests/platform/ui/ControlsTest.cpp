// Controls whose Qt widgets would otherwise drop or reinterpret what the program sets.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "platform/ui/Controls.h"

namespace {

TEST(ProgressBarTest, ValueAndMaximumReadBackInAnyOrder) {
    rb::ProgressBar bar;
    auto* qt = static_cast<QProgressBar*>(bar.Widget());
    // A value above the shown maximum, then the maximum: both kept.
    bar.SetValue(7);
    bar.SetMaximum(12);
    EXPECT_EQ(bar.Value(), 7);
    EXPECT_EQ(bar.Maximum(), 12);
    EXPECT_EQ(qt->value(), 7);
    // An empty range shows an empty bar, not Qt's busy indicator.
    bar.SetValue(0);
    bar.SetMaximum(0);
    EXPECT_EQ(bar.Maximum(), 0);
    EXPECT_GT(qt->maximum(), qt->minimum());
    EXPECT_EQ(qt->value(), 0);
}

TEST(LabelTest, TextAlignKeepsTheVerticalPlacement) {
    rb::Label label;
    rb::ControlSpec props;
    props.text = QStringLiteral("x");
    label._SetProperties(props);
    label.SetTextAlign(rb::Label::AlignCenter);
    auto* qt = static_cast<QLabel*>(label.Widget());
    EXPECT_EQ(label.TextAlign(), rb::Label::AlignCenter);
    EXPECT_EQ(qt->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
}

}  // namespace
