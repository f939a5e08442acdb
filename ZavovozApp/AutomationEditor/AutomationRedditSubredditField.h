#pragma once
// The subreddit input of a Reddit step: a one-line template text with a button that opens the
// searchable list of the subreddits of the Reddit account linked through the cloud, and the
// insert menu. Choosing a row replaces the text with the subreddit's name; typing or a chosen
// value works as in every one-line template. AutomationRedditSubredditList is that list: a
// popover that loads the subreddits through the form's store the first time it opens and again
// on "Reload", and keeps what it loaded (or the error) for as long as the field is shown, also
// while the form is rebuilt around it, so the form owns it and hands it to each new field.
// Main thread.

#include "AutomationEditor/AutomationTemplateTokenSources.h"
#include "Cloud/ZavovozCloudSharingRecords.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLayout;
class QLineEdit;
class QListView;

namespace zavovoz {

class ActionFormStore;
class AutomationInlineTemplateTextField;
class SheetButton;
class SheetLabel;
class SheetProgressSpinner;

class AutomationRedditSubredditList : public QWidget {
    Q_OBJECT
public:
    using Subreddit = cloud::ZavovozCloudRedditSubreddit;

    // A popup window of `parent`, closed until toggled open.
    AutomationRedditSubredditList(ActionFormStore& store, QWidget* parent);
    ~AutomationRedditSubredditList() override;

    // The rows for a search text: all when it is blank, else those whose name or title holds it,
    // ignoring case, in the loaded order.
    static QList<Subreddit> filteredSubreddits(const QList<Subreddit>& subreddits, const QString& searchText);
    // The title as a second line, unless it is blank or only the name again.
    static bool showsSubredditTitle(const Subreddit& subreddit);
    // "42 members"; empty without a count.
    static QString membersText(const Subreddit& subreddit);

    // Asks the store, unless (`once`) a load ran or runs. A failure keeps the list loaded
    // before and shows its message instead of the rows.
    enum class Load { once, again };
    void loadSubreddits(Load load);
    // Opens below `anchor`, or closes when open.
    void toggle(QWidget* anchor);

    const QList<Subreddit>& subreddits() const { return m_subreddits; }
    QList<Subreddit> shownSubreddits() const;
    bool isLoading() const { return m_isLoading; }
    bool hasLoaded() const { return m_hasLoaded; }
    const std::optional<QString>& loadMessage() const { return m_loadMessage; }
    QLineEdit* searchField() const { return m_search; }
    SheetButton* reloadButton() const { return m_reload; }
    QListView* rowsView() const { return m_rows; }
    // The load's error or the empty list's sentence; hidden while rows show.
    QLabel* messageLabel() const;

signals:
    void chosen(const QString& name);
    void loadingChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Rows;
    QLayout* makeSearchRow();
    QLayout* makeListArea();
    void showRows();

    ActionFormStore& m_store;
    QList<Subreddit> m_subreddits;
    bool m_isLoading = false;
    bool m_hasLoaded = false;
    std::optional<QString> m_loadMessage;
    QLineEdit* m_search;
    SheetButton* m_reload;
    SheetProgressSpinner* m_spinner;
    QListView* m_rows;
    Rows* m_model;
    SheetLabel* m_message;
};

class AutomationRedditSubredditField : public QWidget {
    Q_OBJECT
public:
    // `list` is the form's; the field only opens it and hears its choices.
    AutomationRedditSubredditField(AutomationRedditSubredditList* list, const QString& title,
        const QString& placeholder, const QString& subredditName, const AutomationTemplateTokenSources& sources,
        std::function<void(const QString&)> write, QWidget* parent = nullptr);

    AutomationInlineTemplateTextField* textField() const { return m_text; }
    SheetButton* listButton() const { return m_listButton; }
    AutomationRedditSubredditList* list() const { return m_list; }

private:
    void showLoading();

    QPointer<AutomationRedditSubredditList> m_list;
    SheetButton* m_listButton;
    AutomationInlineTemplateTextField* m_text;
};

} // namespace zavovoz
