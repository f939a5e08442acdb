#include "DesignSystem/SymbolTable.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

namespace zavovoz {

namespace {

struct SymbolGlyph {
    const char16_t* name;
    char32_t codepoint; // the icon font's codepoint, from the font package's own codepoint list
};

// Names without a glyph of their own (for example "fx") are left out on purpose, so their
// views go down the fallback chain.
constexpr SymbolGlyph symbolGlyphs[] = {
    // Field types.
    { u"textformat", 0xe262 }, // text_fields
    { u"number", 0xe9ef }, // tag
    { u"calendar", 0xe935 }, // calendar_today
    { u"at", 0xe0e6 }, // alternate_email
    { u"link", 0xe157 }, // link
    { u"checkmark.square", 0xe834 }, // check_box
    { u"largecircle.fill.circle", 0xe837 }, // radio_button_checked
    { u"circle", 0xe836 }, // radio_button_unchecked
    { u"checklist.checked", 0xe6b1 }, // checklist
    { u"function", 0xe24a }, // functions
    { u"link.badge.plus", 0xe178 }, // add_link
    { u"doc.text.magnifyingglass", 0xe880 }, // find_in_page
    { u"magnifyingglass", 0xe8b6 }, // search
    { u"rectangle.and.hand.point.up.left", 0xe913 }, // touch_app
    { u"rectangle", 0xe3c1 }, // crop_din
    { u"paperclip", 0xe226 }, // attach_file
    { u"doc", 0xe873 }, // description
    { u"calendar.badge.plus", 0xe742 }, // edit_calendar
    { u"calendar.badge.clock", 0xeb7b }, // event_repeat
    { u"questionmark.square", 0xf1c0 }, // help_center
    // View types.
    { u"tablecells", 0xe265 }, // table_chart
    { u"rectangle.3.group", 0xeb7f }, // view_kanban
    { u"rectangle.grid.2x2", 0xe9b0 }, // grid_view
    // Status, hints and marks.
    { u"info.circle", 0xe88f }, // info_outline
    { u"exclamationmark.triangle", 0xf083 }, // warning_amber
    { u"exclamationmark.triangle.fill", 0xe002 }, // warning
    { u"checkmark", 0xe5ca }, // check
    { u"checkmark.circle", 0xe92d }, // check_circle_outline
    { u"checkmark.circle.fill", 0xe86c }, // check_circle
    { u"checkmark.seal.fill", 0xef76 }, // verified
    { u"checkmark.square.fill", 0xe834 }, // check_box
    { u"circle.fill", 0xef4a }, // circle
    { u"xmark", 0xe5cd }, // close
    { u"xmark.circle", 0xe5c9 }, // cancel
    { u"minus.circle", 0xe15d }, // remove_circle_outline
    { u"plus", 0xe145 }, // add
    { u"plus.circle", 0xe148 }, // add_circle_outline
    { u"plus.circle.fill", 0xe147 }, // add_circle
    { u"wifi.slash", 0xe648 }, // wifi_off
    { u"lock", 0xe897 }, // lock
    { u"lock.open", 0xe898 }, // lock_open
    { u"icloud.and.arrow.down", 0xe2c0 }, // cloud_download
    { u"shield.checkered", 0xe8e8 }, // verified_user
    // Navigation and disclosure.
    { u"chevron.left", 0xe5cb }, // chevron_left
    { u"chevron.right", 0xe5cc }, // chevron_right
    { u"chevron.down", 0xe5cf }, // expand_more
    { u"chevron.up.chevron.down", 0xe5d7 }, // unfold_more
    { u"arrow.right", 0xe5c8 }, // arrow_forward
    { u"arrow.up", 0xe5d8 }, // arrow_upward
    { u"arrow.down", 0xe5db }, // arrow_downward
    { u"arrow.down.circle", 0xf181 }, // arrow_circle_down
    { u"arrow.down.circle.fill", 0xf181 }, // arrow_circle_down
    { u"arrow.clockwise", 0xe5d5 }, // refresh
    { u"arrow.triangle.2.circlepath", 0xe627 }, // sync
    { u"arrow.left.arrow.right", 0xe8d4 }, // swap_horiz
    { u"arrow.turn.down.right", 0xe5da }, // subdirectory_arrow_right
    { u"arrow.up.right.square", 0xe89e }, // open_in_new
    { u"arrow.up.left.and.arrow.down.right", 0xf1ce }, // open_in_full
    { u"clock.arrow.circlepath", 0xe889 }, // history
    { u"sidebar.leading", 0xf114 }, // view_sidebar
    { u"ellipsis", 0xe5d3 }, // more_horiz
    // Actions and objects.
    { u"trash", 0xe872 }, // delete
    { u"pencil", 0xe3c9 }, // edit
    { u"doc.on.doc", 0xe14d }, // content_copy
    { u"folder", 0xe2c7 }, // folder
    { u"square.and.arrow.down", 0xe2c4 }, // file_download
    { u"sparkles", 0xe65f }, // auto_awesome
    { u"hourglass", 0xe88b }, // hourglass_empty
    { u"curlybraces", 0xead3 }, // data_object
    { u"key", 0xe73c }, // key
    { u"bolt", 0xea0b }, // bolt
    { u"bolt.fill", 0xea0b }, // bolt
    { u"play.fill", 0xe037 }, // play_arrow
    { u"list.bullet", 0xe241 }, // format_list_bulleted
    { u"line.3.horizontal.decrease.circle", 0xe152 }, // filter_list
    { u"line.3.horizontal.decrease", 0xe152 }, // filter_list
    { u"arrow.up.arrow.down", 0xe8d5 }, // swap_vert
    { u"questionmark.circle", 0xe8fd }, // help_outline
    { u"slider.horizontal.3", 0xe429 }, // tune
    { u"photo", 0xe3f4 }, // image
    { u"person.badge.plus", 0xe7fe }, // person_add
    { u"person.2.badge.gearshape.fill", 0xf02e }, // manage_accounts
    { u"paperplane", 0xe163 }, // send
    { u"gearshape", 0xe8b8 }, // settings
    { u"eye", 0xe8f4 }, // visibility
    { u"eye.slash", 0xe8f5 }, // visibility_off
    { u"building.2", 0xe0af }, // business
    // Automation triggers.
    { u"clock", 0xe8b5 }, // schedule
    { u"tablecells.badge.ellipsis", 0xea20 }, // post_add
    { u"rectangle.and.pencil.and.ellipsis", 0xe745 }, // edit_note
    { u"cursorarrow.click", 0xe762 }, // ads_click
    // Start screen: cards, cloud state and imports.
    { u"tray.and.arrow.down", 0xe168 }, // move_to_inbox
    { u"person.2.crop.square.stack", 0xf233 }, // groups
    { u"checklist", 0xe6b1 }, // checklist
    { u"map", 0xe55b }, // map
    { u"shippingbox", 0xe1a1 }, // inventory_2
    { u"megaphone", 0xef49 }, // campaign
    { u"calendar.badge.checkmark", 0xe614 }, // event_available
    { u"bubble.left.and.bubble.right", 0xe0bf }, // forum
    { u"checkmark.icloud", 0xe2bf }, // cloud_done
    { u"person.crop.circle", 0xe853 }, // account_circle
    { u"cloud.badge.gearshape", 0xeb5a }, // cloud_sync
    { u"exclamationmark.icloud", 0xe2c1 }, // cloud_off
    { u"xmark.circle.fill", 0xe5c9 }, // cancel
    { u"square.grid.2x2", 0xe9b0 }, // grid_view
    { u"plus.rectangle.on.rectangle", 0xe02e }, // library_add
    { u"bell", 0xe7f4 }, // notifications
    { u"globe", 0xe80b }, // public
    { u"arrow.down.doc", 0xe2c4 }, // file_download
    { u"safari", 0xe87a }, // explore
    { u"play.rectangle", 0xe63a }, // ondemand_video
    { u"cloud", 0xe2bd }, // cloud
    { u"person.crop.circle.badge.exclamationmark", 0xf03e }, // no_accounts
    { u"person.2", 0xe7ef }, // group
    { u"rectangle.portrait.and.arrow.right", 0xe9ba }, // logout
    { u"square.and.arrow.up", 0xe6b8 }, // ios_share
    { u"doc.plaintext", 0xef42 }, // article
};

// Material glyphs sit inside a padded box; drawn at the label's size they look small next
// to text, so the glyph box is this much larger than the size asked for.
constexpr qreal glyphScale = 1.25;

const QRawFont& iconRawFont()
{
    static const QRawFont font = QRawFont::fromFont(SymbolTable::iconFont(24));
    return font;
}

bool iconFontInstalled()
{
    static const bool installed = iconRawFont().isValid()
        && iconRawFont().familyName().compare(QLatin1String(SymbolTable::iconFontFamily), Qt::CaseInsensitive) == 0;
    return installed;
}

void paintQuestionMarkSquare(QPainter& painter, const QRectF& rect, const QColor& color, qreal size)
{
    const qreal side = size * 0.8;
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QPainterPath outline;
    outline.addRoundedRect(box, side * 0.2, side * 0.2);
    painter.setPen(QPen(color, qMax(1.0, side / 12)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    QFont font = painter.font();
    font.setPixelSize(qMax(1, qRound(side * 0.7)));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace

std::optional<char32_t> SymbolTable::codepoint(QStringView name)
{
    for (const auto& glyph : symbolGlyphs) {
        if (name == QStringView(glyph.name))
            return glyph.codepoint;
    }
    return std::nullopt;
}

bool SymbolTable::hasSymbol(QStringView name)
{
    const auto glyph = codepoint(name);
    return glyph && iconFontInstalled() && iconRawFont().supportsCharacter(uint(*glyph));
}

QString SymbolTable::resolve(QStringView primary, QStringView fallback)
{
    if (hasSymbol(primary))
        return primary.toString();
    if (hasSymbol(fallback))
        return fallback.toString();
    return QString::fromUtf16(questionMark);
}

QStringList SymbolTable::names()
{
    QStringList list;
    for (const auto& glyph : symbolGlyphs)
        list.append(QString::fromUtf16(glyph.name));
    return list;
}

QFont SymbolTable::iconFont(qreal pixelSize)
{
    QFont font(QString::fromLatin1(iconFontFamily));
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void SymbolTable::paint(QPainter& painter, const QRectF& rect, QStringView name, const QColor& color, qreal pixelSize)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QStringView shown = hasSymbol(name) ? name : QStringView(questionMark);
    if (!hasSymbol(shown)) {
        paintQuestionMarkSquare(painter, rect, color, pixelSize);
    } else {
        const char32_t glyph = *codepoint(shown);
        painter.setFont(iconFont(pixelSize * glyphScale));
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&glyph, 1));
    }
    painter.restore();
}

} // namespace zavovoz
