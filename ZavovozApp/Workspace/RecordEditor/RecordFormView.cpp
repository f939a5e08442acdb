/*
 * Holds a record's fields as drafts beside a snapshot of what was loaded, and passes the
 * difference to the subclass's write() on Save. load() fills both sets and builds the rows; from
 * then on row signals and picker callbacks update the drafts, and each update works out again
 * whether Save is enabled. Link choices are kept as record ids apart from the texts, since a link
 * row shows only names. Buttons and keys meet in cancel() and save(), and link picking has to be
 * allowed before load() for link rows to be editable.
 */
#include "Workspace/RecordEditor/RecordFormView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "Grid/GridPopover.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinkPicker.h"
#include "Store/Links/StoreLinks.h"
#include "Workspace/Pickers/LinkedRecordPickerView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zavovoz {

namespace {

// A one-point line in the border colour.
class RecordFormDivider : public QWidget {
public:
    RecordFormDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DesignTokens::border.resolved());
    }
};

} // namespace

RecordFormView::RecordFormView(
    RecordFormPurpose purpose, RecordFormBooleans booleans, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_purpose(purpose)
    , m_booleans(booleans)
    , m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("record-editor"));
    setFixedSize(formWidth, formHeight);
    // Lets the form itself hold the keyboard focus, so Return and Escape reach keyPressEvent()
    // even when no row is focused.
    setFocusPolicy(Qt::StrongFocus);
    Appearance::repaintOnChange(this);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    m_title = new SheetLabel(
        purpose == RecordFormPurpose::create ? QStringLiteral("New record") : QStringLiteral("Edit record"),
        DesignTokens::bodyMediumFont, DesignTokens::textPrimary);
    m_cancel = new SheetButton(SheetButtonVariant::ghost, QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("record-editor-cancel"));
    m_save = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("record-editor-save"));
    headerRow->addWidget(m_title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_cancel);
    headerRow->addWidget(m_save);
    connect(m_cancel, &QAbstractButton::clicked, this, &RecordFormView::cancel);
    connect(m_save, &QAbstractButton::clicked, this, &RecordFormView::save);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("record-editor-rows"));
    content->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(content);
    m_rowsLayout->setContentsMargins(16, 16, 16, 16);
    m_rowsLayout->setSpacing(12);
    // This stretch stays the last item of the layout and keeps the rows packed at the top; load()
    // relies on it when it inserts rows.
    m_rowsLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // The id selector limits the rule to this widget; a rule without a selector would also apply
    // to the rows inside it.
    content->setStyleSheet(QStringLiteral("#record-editor-rows { background: transparent; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(new RecordFormDivider);
    layout->addWidget(scroll, 1);
}

// Only remembers the store and record. Rows already built do not change, as load() is what reads
// these.
void RecordFormView::allowLinkPicking(SpreadsheetStore& store, const std::optional<QUuid>& recordID)
{
    m_linkStore = &store;
    m_linkRecordID = recordID;
}

// Replaces the whole form content and discards earlier drafts. The list is taken by value because
// the link loop may switch off isEditable, and that has to happen before the list is copied to
// m_fields, from which both the rows and the save rules read.
void RecordFormView::load(QList<RecordViewField> fields)
{
    m_linkDrafts.clear();
    for (RecordViewField& field : fields) {
        if (field.type != SheetColumnType::linkedRecord)
            continue;
        if (!m_linkStore) {
            // Without a store there are no ids to choose from, so the row becomes a read-only box
            // showing the field's text.
            field.isEditable = false;
            continue;
        }
        m_linkDrafts.insert(field.id,
            m_linkRecordID ? m_linkStore->links().lists().linkedTargetRecordIDs(*m_linkRecordID, field.id)
                           : QList<QUuid>());
    }
    // The snapshot that later link choices are compared with; drafts and snapshot start equal, so
    // loading alone is never a link change.
    m_linkInitial = m_linkDrafts;
    m_fields = fields;
    m_drafts.clear();
    for (const RecordViewField& field : std::as_const(m_fields))
        m_drafts.insert(field.id, field.value);
    m_initial = m_drafts;
    // Deleting a row also takes it out of the layout, which leaves just the stretch for the insert
    // positions below.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const RecordViewField& field : std::as_const(m_fields)) {
        auto* row = new RecordFieldEditor(field, field.value, m_booleans);
        connect(row, &RecordFieldEditor::textEdited, this, &RecordFormView::setDraft);
        connect(row, &RecordFieldEditor::linkPickerRequested, this, &RecordFormView::openLinkPicker);
        // Only text rows need the filter: their editor would otherwise take Return as a line break
        // before the form sees it.
        if (QPlainTextEdit* editor = row->textEditor())
            editor->installEventFilter(this);
        // Shows names looked up from the linked ids in place of the field's own text, so the row
        // agrees with the link drafts.
        if (m_linkDrafts.contains(field.id))
            row->setLinkedNames(linkedNames(field, m_linkDrafts.value(field.id)));
        // Inserts just before the stretch: with the stretch alone the count is 1 and the first row
        // goes to 0, the next to 1, so rows keep the order of the fields.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        m_rows.append(row);
    }
    // An existing record starts with Save enabled. A new one starts with it disabled even when
    // prefilled, because the prefilled texts are also the initial ones.
    m_save->setEnabled(canSave());
}

RecordFieldEditor* RecordFormView::row(const QUuid& fieldID) const
{
    for (RecordFieldEditor* row : m_rows) {
        if (row->field().id == fieldID)
            return row;
    }
    return nullptr;
}

QString RecordFormView::title() const { return m_title->text(); }

bool RecordFormView::canSave() const
{
    return RecordFormRules::canSave(m_purpose, m_fields, m_drafts, m_initial)
        || RecordFormRules::hasNewLinks(m_purpose, m_linkDrafts, m_linkInitial);
}

// Opens the picker on the drafted links, not the stored ones, so reopening it shows a choice that
// has not been saved yet. Requests for an unknown field, for a field without link drafts or
// without a store are ignored.
void RecordFormView::openLinkPicker(const QUuid& fieldID, QWidget* anchor)
{
    const auto field = std::find_if(
        m_fields.cbegin(), m_fields.cend(), [&](const RecordViewField& candidate) { return candidate.id == fieldID; });
    if (!m_linkStore || field == m_fields.cend() || !m_linkDrafts.contains(fieldID))
        return;
    // Only one picker is tracked at a time, so an open one is closed before its pointer is
    // replaced.
    if (m_linkPicker)
        m_linkPicker->close();
    // The form's own records are chosen here and written with Save, like its texts.
    StoreLinks& links = m_linkStore->links();
    LinkedRecordPickerView::Source source;
    source.targetTableName = links.picker().linkedTableName(field->column);
    source.candidates = links.picker().linkedRecordCandidates(field->column);
    source.selectedIDs = m_linkDrafts.value(fieldID);
    source.allowsMultiple = links.picker().linkedFieldAllowsMultiple(field->column);
    // Both callbacks hold this guarded pointer instead of `this`, so a call that comes after the
    // form is destroyed does nothing.
    QPointer<RecordFormView> form(this);
    source.write = [form, fieldID](const QList<QUuid>& ids) {
        if (form)
            form->setLinkDraft(fieldID, ids);
    };
    QWidget* host = window();
    auto* popover = new GridPopover(new LinkedRecordPickerView(std::move(source),
                                        [form] {
                                            if (form && form->m_linkPicker)
                                                form->m_linkPicker->close();
                                        }),
        host);
    // Closing can start from a callback of the picker inside the popover, so deletion waits for
    // the event loop instead of destroying the caller while it runs.
    connect(popover, &GridPopover::closed, popover, &QObject::deleteLater);
    m_linkPicker = popover;
    // The popover is placed in the window's coordinates, so the anchor's corner is mapped there
    // first.
    popover->showRelativeTo(QRect(anchor->mapTo(host, QPoint(0, 0)), anchor->size()));
}

// Stores the ids as chosen and renames the row; the store is not written here. An empty list is
// kept as an entry, which is how an existing record's links are cleared on Save.
void RecordFormView::setLinkDraft(const QUuid& fieldID, const QList<QUuid>& ids)
{
    m_linkDrafts.insert(fieldID, ids);
    for (RecordFieldEditor* row : std::as_const(m_rows)) {
        if (row->field().id == fieldID)
            row->setLinkedNames(linkedNames(row->field(), ids));
    }
    m_save->setEnabled(canSave());
}

// Keeps the order of `ids`, not that of the candidates. An id with no candidate is left out of the
// names but stays in the draft: for a, b, c with b missing, two names are shown and three ids
// remain.
QStringList RecordFormView::linkedNames(const RecordViewField& field, const QList<QUuid>& ids) const
{
    QHash<QUuid, QString> names;
    if (m_linkStore) {
        for (const LinkedRecordCandidate& candidate :
            m_linkStore->links().picker().linkedRecordCandidates(field.column))
            names.insert(candidate.id, candidate.displayName);
    }
    QStringList shown;
    for (const QUuid& id : ids) {
        if (names.contains(id))
            shown.append(names.value(id));
    }
    return shown;
}

// Runs on every text change of a row, so Save follows the typing; the text is kept untrimmed.
void RecordFormView::setDraft(const QUuid& fieldID, const QString& text)
{
    m_drafts.insert(fieldID, text);
    m_save->setEnabled(canSave());
}

void RecordFormView::cancel()
{
    if (m_dismiss)
        m_dismiss();
}

// Checks canSave() again because Return gets here without passing through the button's enabled
// state. Texts and links are then gathered into one value set for a single write(). When that
// returns false, the form stays open with its drafts; when true, the dismiss callback runs last,
// and nothing in the form is used after it.
void RecordFormView::save()
{
    if (!canSave())
        return;
    RecordFormValues values = RecordFormRules::valuesToSave(m_purpose, m_fields, m_drafts, m_initial);
    RecordFormRules::addLinksToSave(m_purpose, m_linkDrafts, m_linkInitial, values);
    const bool close = write(values);
    if (close && m_dismiss)
        m_dismiss();
}

void RecordFormView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

void RecordFormView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        save();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Sees a key before the row's editor does. Returning true keeps the key from the editor, so Return
// adds no line break as it saves. Escape is taken with or without Shift; Return with Shift falls
// through to the editor. The keys go to keyPressEvent(), so they act the same inside and outside a
// text.
bool RecordFormView::eventFilter(QObject* watched, QEvent* event)
{
    // In a row's text, Return saves and Shift-Return starts a new line.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Escape || (isReturn && !(key->modifiers() & Qt::ShiftModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zavovoz
