#pragma once

#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <memory>

struct Hunhandle;
class QStringEncoder;

namespace rb {

// Words checked against an installed Hunspell dictionary.
class SpellChecker {
  public:
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // The English dictionary (en_US, else en_GB, else any other en_*) of the first folder
    // that holds one; nullptr when none does.
    static std::shared_ptr<SpellChecker> LoadEnglish(const QStringList& folders);
    // The folders Hunspell looks in: $DICPATH's entries, then the system's.
    static QStringList DictionaryFolders();
    // The English checker of DictionaryFolders(), loaded once and shared while in use.
    static std::shared_ptr<SpellChecker> Shared();

    QString Language() const { return language_; }
    bool Correct(const QString& word) const;

  private:
    // libhunspell's functions. The library is opened with the first dictionary: only a text
    // area that checks spelling needs it, and linked, it would load with every start.
    struct Library;
    static const Library* OpenLibrary();

    SpellChecker() = default;
    const Library* library_ = nullptr;
    Hunhandle* hunspell_ = nullptr;
    std::unique_ptr<QStringEncoder> encoder_;
    QString language_;
};

// Underlines the words of a document that the checker does not know.
class SpellHighlighter : public QSyntaxHighlighter {
  public:
    SpellHighlighter(QTextDocument* document, std::shared_ptr<SpellChecker> checker);

  protected:
    void highlightBlock(const QString& text) override;

  private:
    std::shared_ptr<SpellChecker> checker_;
};

}  // namespace rb
