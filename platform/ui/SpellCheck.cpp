/*
 * Loads the Hunspell library at run time with dlopen, finds an English dictionary and underlines
 * misspelt words in text documents. OpenLibrary resolves four functions once per process.
 * LoadEnglish uses them to build a checker from the first usable .aff/.dic pair. Shared hands out
 * a single checker for as long as any holder keeps it alive. SpellHighlighter asks that checker
 * about each word of every block Qt highlights.
 */
#include "platform/ui/SpellCheck.h"

#include <dlfcn.h>
#include <hunspell/hunspell.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTextCharFormat>
#include <mutex>

namespace rb {

struct SpellChecker::Library {
    decltype(&Hunspell_create) create = nullptr;
    decltype(&Hunspell_destroy) destroy = nullptr;
    decltype(&Hunspell_spell) spell = nullptr;
    decltype(&Hunspell_get_dic_encoding) encoding = nullptr;
};

// Kept open once opened; nullptr when the library or one of its functions is missing.
const SpellChecker::Library* SpellChecker::OpenLibrary() {
    // A static local is initialised once, even across threads, and a failure is remembered too, so
    // the library is not looked for again.
    static const Library* const opened = []() -> const Library* {
        void* handle = dlopen(KELVARO_HUNSPELL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return nullptr;
        // The generic lambda takes the function pointer type from the field it fills.
        const auto find = [handle]<class F>(F& function, const char* name) {
            function = reinterpret_cast<F>(dlsym(handle, name));
            return function != nullptr;
        };
        // Static, so the returned pointer stays valid for the life of the process.
        static Library library;
        // If any one function is missing, the whole library counts as absent.
        if (!find(library.create, "Hunspell_create") ||
            !find(library.destroy, "Hunspell_destroy") || !find(library.spell, "Hunspell_spell") ||
            !find(library.encoding, "Hunspell_get_dic_encoding"))
            return nullptr;
        return &library;
    }();
    return opened;
}

SpellChecker::~SpellChecker() {
    // A checker whose create call failed is dropped with hunspell_ still null, so it is checked
    // here.
    if (hunspell_ != nullptr) library_->destroy(hunspell_);
}

QStringList SpellChecker::DictionaryFolders() {
    QStringList folders;
    const QString env = qEnvironmentVariable("DICPATH");
    // DICPATH holds colon-separated folders, searched before the system ones; empty parts are
    // skipped.
    for (const QString& folder : env.split(QLatin1Char(':'), Qt::SkipEmptyParts)) folders << folder;
    folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell")
            << QStringLiteral("/usr/share/myspell/dicts");
    return folders;
}

std::shared_ptr<SpellChecker> SpellChecker::LoadEnglish(const QStringList& folders) {
    const Library* library = OpenLibrary();
    if (library == nullptr) return nullptr;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // In each folder, en_US and then en_GB are tried first, followed by every en_* dictionary
        // in name order; completeBaseName turns "en_US.aff" into "en_US".
        QStringList names{QStringLiteral("en_US"), QStringLiteral("en_GB")};
        for (const QString& aff :
             dir.entryList({QStringLiteral("en_*.aff")}, QDir::Files, QDir::Name))
            names << QFileInfo(aff).completeBaseName();
        for (const QString& name : names) {
            const QString aff = dir.filePath(name + QLatin1String(".aff"));
            const QString dic = dir.filePath(name + QLatin1String(".dic"));
            if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile()) continue;
            std::shared_ptr<SpellChecker> checker(new SpellChecker);
            checker->library_ = library;
            // encodeName converts the paths to the local 8-bit file name encoding that the C
            // interface expects.
            checker->hunspell_ = library->create(QFile::encodeName(aff).constData(),
                                                 QFile::encodeName(dic).constData());
            if (checker->hunspell_ == nullptr) continue;
            // Words must be passed in the dictionary's own character set. If that set's name is
            // unknown to QStringEncoder, UTF-8 is used instead.
            const QString encoding = QString::fromLatin1(library->encoding(checker->hunspell_));
            auto encoder = std::make_unique<QStringEncoder>(encoding.toLatin1().constData());
            if (!encoder->isValid())
                encoder = std::make_unique<QStringEncoder>(QStringEncoder::Utf8);
            checker->encoder_ = std::move(encoder);
            checker->language_ = name;
            return checker;
        }
    }
    return nullptr;
}

std::shared_ptr<SpellChecker> SpellChecker::Shared() {
    // Loading a dictionary takes a while; every text area shown at the same time shares it.
    static std::mutex mutex;
    // A weak_ptr frees the dictionary once its last user lets go, and the next call loads it
    // again. A failed load stores nullptr, so the next call also retries. The mutex keeps two
    // callers from loading at once.
    static std::weak_ptr<SpellChecker> shared;
    std::lock_guard lock(mutex);
    std::shared_ptr<SpellChecker> checker = shared.lock();
    if (!checker) {
        checker = LoadEnglish(DictionaryFolders());
        shared = checker;
    }
    return checker;
}

bool SpellChecker::Correct(const QString& word) const {
    // The encoder keeps state, so each error is reset before the next word.
    QStringEncoder& encoder = *encoder_;
    const QByteArray bytes = encoder.encode(word);
    if (encoder.hasError()) {
        encoder.resetState();
        return true;  // a word the dictionary's character set cannot hold is not judged
    }
    return library_->spell(hunspell_, bytes.constData()) != 0;
}

SpellHighlighter::SpellHighlighter(QTextDocument* document, std::shared_ptr<SpellChecker> checker)
    : QSyntaxHighlighter(document), checker_(std::move(checker)) {}

void SpellHighlighter::highlightBlock(const QString& text) {
    // A word is a run of letters and combining marks. Inner straight or curly apostrophes join its
    // parts, so "don't" is checked as one word.
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{M}]+(?:['’][\\p{L}\\p{M}]+)*"));
    QTextCharFormat misspelt;
    misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelt.setUnderlineColor(Qt::red);
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A word glued to digits ("x86", "10GB") is a name, not a misspelling.
        const qsizetype end = m.capturedEnd();
        const qsizetype start = m.capturedStart();
        // Looks at the character before the match and the one after it: in "x86", the match "x" is
        // followed by '8', so it is skipped.
        if ((start > 0 && text[start - 1].isDigit()) || (end < text.size() && text[end].isDigit()))
            continue;
        // checker_ is used without a null check, so the highlighter must be given a checker.
        if (!checker_->Correct(m.captured()))
            setFormat(int(start), int(m.capturedLength()), misspelt);
    }
}

}  // namespace rb
