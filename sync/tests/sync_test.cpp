// The sync against real servers (Radicale and Xandikos, started by dav_servers.sh), with a
// second client speaking plain HTTP to the server as another device would.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "storage/cp1251.h"
#include "storage/tests/scratch_dir.h"
#include "sync/engine.h"
#include "sync/item.h"

namespace pomix::sync {
namespace {

using testing::ScratchDir;

struct Server {
    std::string Name, Base, CalendarHome, BookHome;
};

std::vector<Server> Servers() {
    std::vector<Server> out;
    const char* env = std::getenv("POMIX_TEST_DAV");
    if (!env) return out;
    std::stringstream all(env);
    std::string one;
    while (std::getline(all, one, ';')) {
        std::stringstream words(one);
        Server s;
        words >> s.Name >> s.Base >> s.CalendarHome >> s.BookHome;
        out.push_back(s);
    }
    return out;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The other device: plain HTTP requests, independent of the engine's own.
struct Reply {
    long Status = 0;
    std::string Body;
};

size_t Append(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

Reply Call(const std::string& method, const std::string& url, const std::string& body = {},
           std::vector<std::string> headers = {}) {
    CURL* curl = curl_easy_init();
    Reply reply;
    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    const std::string user = Env("POMIX_TEST_DAV_USER"), password = Env("POMIX_TEST_DAV_PASSWORD");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (!body.empty() || method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.Body);
    curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return reply;
}

std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

Event MakeEvent(const char* name, const char* memo, int day, int hour, bool remind = false,
                bool done = false) {
    DateTime date = 0;
    TryEncodeDate(2026, 3, day, date);
    return Event(Cp(name), {Cp(memo), Cp("вторая строка")}, date, EncodeTime(hour, 30), 1,
                 remind ? 1 : 0, done ? 1 : 0);
}

Contact MakeContact(const char* surname, const char* email) {
    DateTime birth = 0;
    TryEncodeDate(1985, 3, 8, birth);
    return Contact(Cp(surname), Cp("Анна"), Cp("Сергеевна"), birth, Cp("Москва, ул. Тверская, 1"),
                   "+7 495 123-45-67", "+7 916 000-00-00", Cp(email), Cp("https://пример.рф"),
                   {Cp("Заметка"), Cp("ещё строка")}, kBusinessCategory);
}

// A server item with what Pomix does not show: a rule, attendees, a property of its own.
std::string ForeignEvent(const std::string& uid, const char* summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other device//RU\r\nBEGIN:VEVENT\r\n"
           "UID:" + uid + "\r\nDTSTAMP:20260301T000000Z\r\nDTSTART:20260310T090000\r\n"
           "DTEND:20260310T100000\r\nRRULE:FREQ=WEEKLY;COUNT=5\r\nSUMMARY:" + summary +
           "\r\nATTENDEE;CN=Пётр:mailto:petr@example.org\r\nX-OTHER-DEVICE:сохранить\r\n"
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

std::string ForeignCard(const std::string& uid, const char* surname) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + surname +
           ";Иван;;;\r\nFN:Иван " + surname +
           "\r\nTEL;TYPE=CELL:+7 900 111-11-11\r\nTEL;TYPE=WORK:+7 900 222-22-22\r\n"
           "TEL;TYPE=HOME:+7 900 333-33-33\r\nEMAIL:ivan@example.org\r\n"
           "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ==\r\nX-OTHER-DEVICE:сохранить\r\n"
           "END:VCARD\r\n";
}

struct Local {
    EventList Events;
    AddressList Contacts;
};

std::multiset<std::string> EventSet(const EventList& list) {
    std::multiset<std::string> out;
    for (const Event& e : list) out.insert(JoinFields(*EventFields(e)));
    return out;
}

std::multiset<std::string> ContactSet(const AddressList& list) {
    std::multiset<std::string> out;
    for (std::size_t i = 0; i < list.Count(); ++i) out.insert(JoinFields(ContactFields(list[i])));
    return out;
}

class SyncTest : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override {
        if (Servers().empty()) {
            if (Env("CI") == "true") FAIL() << "Radicale and Xandikos are not running under CI";
            GTEST_SKIP() << "Radicale and Xandikos are not running: run this test through "
                            "sync/tests/dav_servers.sh (Debian packages radicale, xandikos)";
        }
        static int counter = 0;
        const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(++counter);
        calendarName_ = "cal-" + tag;
        bookName_ = "book-" + tag;
        calendar_ = GetParam().Base + GetParam().CalendarHome.substr(1) + calendarName_ + "/";
        book_ = GetParam().Base + GetParam().BookHome.substr(1) + bookName_ + "/";
        // Radicale makes the user's home on the first request that names the user.
        Call("PROPFIND", GetParam().Base + GetParam().CalendarHome.substr(1), {}, {"Depth: 0"});
        ASSERT_EQ(Call("MKCALENDAR", calendar_).Status, 201);
        ASSERT_EQ(Call("MKCOL", book_,
                       "<?xml version=\"1.0\"?><D:mkcol xmlns:D=\"DAV:\" "
                       "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:set><D:prop>"
                       "<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>"
                       "</D:prop></D:set></D:mkcol>",
                       {"Content-Type: application/xml"})
                      .Status,
                  201);
    }

    Account Login(const std::string& password) const {
        return {GetParam().Base, Env("POMIX_TEST_DAV_USER"), password, false};
    }

    SyncReport Run(Local& local, const std::string& folder, std::function<void()> before = {},
                   MapStatus* status = nullptr) {
        SyncOptions options{calendarName_, bookName_, std::move(before)};
        saves_ = 0;
        return Synchronize(Login(Env("POMIX_TEST_DAV_PASSWORD")), options, folder, local.Events,
                           local.Contacts, [&](const SyncReport&) { ++saves_; }, status);
    }

    // Every item of a collection: URL to text.
    std::map<std::string, std::string> Items(const std::string& collection) const {
        const Reply listing = Call("PROPFIND", collection,
                                   "<?xml version=\"1.0\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
                                   "<D:getetag/></D:prop></D:propfind>",
                                   {"Depth: 1", "Content-Type: application/xml"});
        std::map<std::string, std::string> out;
        const std::regex href("<[A-Za-z0-9]*:?href>([^<]*)</");
        for (std::sregex_iterator it(listing.Body.begin(), listing.Body.end(), href), end;
             it != end; ++it) {
            const std::string url = GetParam().Base + (*it)[1].str().substr(1);
            if (url == collection) continue;
            out[url] = Call("GET", url).Body;
        }
        return out;
    }

    std::multiset<std::string> ServerEvents() const {
        std::multiset<std::string> out;
        for (const auto& [url, text] : Items(calendar_)) {
            out.insert(JoinFields(*EventFields(*ItemEvent(text))));
        }
        return out;
    }
    std::multiset<std::string> ServerContacts() const {
        std::multiset<std::string> out;
        for (const auto& [url, text] : Items(book_)) {
            out.insert(JoinFields(ContactFields(*ItemContact(text))));
        }
        return out;
    }

    // The URL of the server item whose text holds needle.
    std::string Find(const std::string& collection, const std::string& needle) const {
        for (const auto& [url, text] : Items(collection)) {
            if (text.find(needle) != std::string::npos) return url;
        }
        ADD_FAILURE() << needle << " is not on the server";
        return {};
    }

    void PutEvent(const std::string& uid, const char* summary) {
        ASSERT_LT(Call("PUT", calendar_ + uid + ".ics", ForeignEvent(uid, summary),
                       {"Content-Type: text/calendar"})
                      .Status,
                  300);
    }
    void PutCard(const std::string& uid, const char* surname) {
        ASSERT_LT(Call("PUT", book_ + uid + ".vcf", ForeignCard(uid, surname),
                       {"Content-Type: text/vcard"})
                      .Status,
                  300);
    }

    std::string calendarName_, bookName_, calendar_, book_;
    int saves_ = 0;
    ScratchDir dir_;
};

// One device with data, the server with data of another: both end with everything; a second
// run does nothing; a third device, empty, gets the same records.
TEST_P(SyncTest, FirstSyncBothWaysThenNothingToDo) {
    PutEvent("other-1", "Совещание у директора");
    PutCard("other-card-1", "Петров");
    Local local;
    local.Events.Append(MakeEvent("Встреча в кафе «Ёлка»", "Взять документы", 5, 10, true, false));
    local.Events.Append(MakeEvent("Отчёт сдан", "Квартальный, №3", 6, 14, false, true));
    local.Contacts.Add(MakeContact("Щукина", "щукина@пример.рф"));

    SyncReport r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Local.Added, 1u);
    EXPECT_EQ(r.Events.Server.Added, 2u);
    EXPECT_EQ(r.Contacts.Local.Added, 1u);
    EXPECT_EQ(r.Contacts.Server.Added, 1u);
    EXPECT_EQ(local.Events.Count(), 3u);
    EXPECT_EQ(local.Contacts.Count(), 2u);
    EXPECT_EQ(ServerEvents(), EventSet(local.Events));
    EXPECT_EQ(ServerContacts(), ContactSet(local.Contacts));
    // Timed events go up with an end: some servers refuse them without.
    for (const auto& [url, text] : Items(calendar_)) {
        EXPECT_NE(text.find("\nDTEND"), std::string::npos) << text;
    }

    const auto before = Items(calendar_);
    r = Run(local, dir_.Path());
    EXPECT_EQ(saves_, 0);
    EXPECT_EQ(r.Events.Local.Kept, 3u);
    EXPECT_EQ(r.Events.Server.Added + r.Events.Server.Changed + r.Contacts.Server.Added +
                  r.Contacts.Server.Changed,
              0u);
    EXPECT_EQ(Items(calendar_), before);
    // Unchanged since the last run, the server is not listed again; a deletion there after
    // that is still seen.
    r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Local.Kept, 3u);
    ASSERT_LT(Call("DELETE", Find(calendar_, "Отчёт сдан")).Status, 300);
    r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Local.Deleted, 1u);
    EXPECT_EQ(ServerEvents(), EventSet(local.Events));

    ScratchDir other;
    Local empty;
    r = Run(empty, other.Path());
    ASSERT_EQ(empty.Events.Count(), 2u);
    EXPECT_EQ(EventSet(empty.Events), EventSet(local.Events));
    EXPECT_EQ(ContactSet(empty.Contacts), ContactSet(local.Contacts));
    EXPECT_EQ(r.Events.Server.Added + r.Contacts.Server.Added, 0u);

    // Another calendar named in the options: the last sync's is not taken for it.
    calendarName_ += "-2";
    ASSERT_EQ(Call("MKCALENDAR",
                   GetParam().Base + GetParam().CalendarHome.substr(1) + calendarName_ + "/")
                  .Status,
              201);
    r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Server.Added, local.Events.Count());
    EXPECT_EQ(r.Events.Collection,
              GetParam().Base + GetParam().CalendarHome.substr(1) + calendarName_ + "/");
}

// Edits and deletions on both sides meet; a local edit of a server item keeps what Pomix does
// not show (the rule, attendees, further phones, the photo, unknown properties).
TEST_P(SyncTest, ChangesAndDeletionsOnEachSideKeepWhatPomixDoesNotShow) {
    PutEvent("other-1", "Планёрка");
    PutEvent("other-2", "Обед");
    PutCard("other-card-1", "Петров");
    Local local;
    local.Events.Append(MakeEvent("Позвонить маме", "", 7, 18));
    local.Events.Append(MakeEvent("Купить билеты", "", 8, 9));
    local.Contacts.Add(MakeContact("Щукина", "a@example.org"));
    local.Contacts.Add(MakeContact("Зайцев", "b@example.org"));
    Run(local, dir_.Path());

    // The other device: renames one event, deletes one of ours, renames a contact of ours.
    const std::string lunch = Find(calendar_, "Обед");
    std::string text = Call("GET", lunch).Body;
    text.replace(text.find("Обед"), std::string("Обед").size(), "Обед с партнёрами");
    ASSERT_LT(Call("PUT", lunch, text, {"Content-Type: text/calendar"}).Status, 300);
    ASSERT_LT(Call("DELETE", Find(calendar_, "Позвонить маме")).Status, 300);
    const std::string zaitsev = Find(book_, "Зайцев");
    text = Call("GET", zaitsev).Body;
    text.replace(text.find("\nN:Зайцев;"), std::string("\nN:Зайцев;").size(), "\nN:Зайцева;");
    ASSERT_LT(Call("PUT", zaitsev, text, {"Content-Type: text/vcard"}).Status, 300);

    // This device: moves the foreign event, deletes one, edits the foreign card's e-mail,
    // deletes a contact; and the list is re-sorted.
    EventList events;
    for (Event e : local.Events) {
        if (e.Name == Cp("Купить билеты")) continue;
        if (e.Name == Cp("Планёрка")) {  // moved from the 10th 9:00 to the 12th 15:00
            TryEncodeDate(2026, 3, 12, e.Date);
            e.Time = EncodeTime(15, 0);
        }
        events.Append(e);
    }
    local.Events = events;
    AddressList contacts;
    for (std::size_t i = local.Contacts.Count(); i-- > 0;) {
        Contact c = local.Contacts[i];
        if (c.Surname == Cp("Щукина")) continue;
        if (c.Surname == Cp("Петров")) {
            c.Email = Cp("иван@пример.рф");
            c.Tel2 = "+7 900 999-99-99";
        }
        contacts.Add(c);
    }
    local.Contacts = contacts;

    const SyncReport r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Local.Changed, 1u);
    EXPECT_EQ(r.Events.Local.Deleted, 1u);
    EXPECT_EQ(r.Events.Server.Changed, 1u);
    EXPECT_EQ(r.Events.Server.Deleted, 1u);
    EXPECT_EQ(r.Contacts.Local.Changed, 1u);
    EXPECT_EQ(r.Contacts.Server.Changed, 1u);
    EXPECT_EQ(r.Contacts.Server.Deleted, 1u);
    EXPECT_EQ(ServerEvents(), EventSet(local.Events));
    EXPECT_EQ(ServerContacts(), ContactSet(local.Contacts));
    std::set<std::string> names;
    for (const Event& e : local.Events) names.insert(Cp1251ToUtf8(e.Name));
    EXPECT_EQ(names, (std::set<std::string>{"Планёрка", "Обед с партнёрами"}));

    const std::string meeting = Call("GET", Find(calendar_, "Планёрка")).Body;
    // The hour long event stays an hour long.
    for (const char* kept : {"RRULE:FREQ=WEEKLY;COUNT=5", "ATTENDEE;CN=Пётр", "DTEND:20260312T160000",
                             "X-OTHER-DEVICE:сохранить", "UID:other-1"}) {
        EXPECT_NE(meeting.find(kept), std::string::npos) << kept << " lost:\n" << meeting;
    }
    const std::string card = Call("GET", Find(book_, "Петров")).Body;
    for (const char* kept : {"TEL;TYPE=CELL:+7 900 111-11-11", "TEL;TYPE=WORK:+7 900 999-99-99",
                             "TEL;TYPE=HOME:+7 900 333-33-33", "PHOTO", "X-OTHER-DEVICE:сохранить",
                             "иван@пример.рф", "UID:other-card-1"}) {
        EXPECT_NE(card.find(kept), std::string::npos) << kept << " lost:\n" << card;
    }
    EXPECT_EQ(card.find("ivan@example.org"), std::string::npos);
}

// The lines of an item, unfolded, less those named (by a property's name, or by all that comes
// before the value, parameters included).
std::multiset<std::string> LinesExcept(const std::string& text, std::vector<std::string> names) {
    std::multiset<std::string> out;
    std::string unfolded;
    std::stringstream in(text);
    std::string line, current;
    const auto flush = [&] {
        if (current.empty()) return;
        const std::string name = current.substr(0, current.find_first_of(";:"));
        const bool named = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return n == name || n == current || current.starts_with(n + ":");
        });
        if (!named) out.insert(current);
        current.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            current += line.substr(1);
        } else {
            flush();
            current = line;
        }
    }
    flush();
    return out;
}

// An edit of any field changes only its own property on the server: the memo's place stays
// LOCATION, the note's phone and organisation lines stay TEL and ORG, and the photo, the
// phones' types, the rule, its exceptions and the zone stay as they were.
TEST_P(SyncTest, EditsInEveryFieldChangeOnlyTheirOwnProperties) {
    const std::string event =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//RU\r\nBEGIN:VTIMEZONE\r\n"
        "TZID:Europe/Moscow\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0300\r\n"
        "TZOFFSETTO:+0300\r\nTZNAME:MSK\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\n"
        "UID:weekly-1\r\nDTSTAMP:20260301T000000Z\r\nDTSTART;TZID=Europe/Moscow:20260302T100000\r\n"
        "DTEND;TZID=Europe/Moscow:20260302T110000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n"
        "EXDATE;TZID=Europe/Moscow:20260309T100000\r\nSUMMARY:Планёрка\r\n"
        "DESCRIPTION:Повестка\r\nLOCATION:Переговорная 5\r\nX-PHONE-COLOR:7\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n";
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-1\r\nN:Петров;Иван;;;\r\nFN:Иван Петров\r\n"
        "ORG:Рога и копыта\r\nTEL;TYPE=CELL:+7 900 111-11-11\r\nTEL;TYPE=WORK,VOICE:+7 900 222-22-22\r\n"
        "TEL;TYPE=HOME:+7 900 333-33-33\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ==\r\n"
        "NOTE:Старый знакомый\r\nEND:VCARD\r\n";
    ASSERT_LT(Call("PUT", calendar_ + "weekly-1.ics", event, {"Content-Type: text/calendar"}).Status, 300);
    ASSERT_LT(Call("PUT", book_ + "card-1.vcf", card, {"Content-Type: text/vcard"}).Status, 300);
    Local local;
    Run(local, dir_.Path());
    ASSERT_EQ(local.Events.Count(), 1u);
    ASSERT_EQ(local.Contacts.Count(), 1u);
    const std::string eventBefore = Call("GET", calendar_ + "weekly-1.ics").Body;
    const std::string cardBefore = Call("GET", book_ + "card-1.vcf").Body;

    // The own lines change; the place, the further phone and the organisation are kept.
    StrList& memo = local.Events[0].Memo;
    ASSERT_EQ(memo.size(), 2u);
    EXPECT_EQ(Cp1251ToUtf8(memo[1]), "Место: Переговорная 5");
    memo[0] = Cp("Повестка и отчёт");
    StrList& note = local.Contacts[0].Note;
    ASSERT_EQ(note.size(), 3u) << Cp1251ToUtf8(note[0]);
    note[0] = Cp("Старый знакомый, с 2001 года");
    Run(local, dir_.Path());
    std::string eventAfter = Call("GET", calendar_ + "weekly-1.ics").Body;
    std::string cardAfter = Call("GET", book_ + "card-1.vcf").Body;
    const std::vector<std::string> renewed = {"DESCRIPTION", "DTSTAMP", "LAST-MODIFIED", "SEQUENCE"};
    EXPECT_EQ(LinesExcept(eventAfter, renewed), LinesExcept(eventBefore, renewed)) << eventAfter;
    EXPECT_NE(eventAfter.find("Повестка и отчёт"), std::string::npos) << eventAfter;
    EXPECT_EQ(LinesExcept(cardAfter, {"NOTE", "REV"}), LinesExcept(cardBefore, {"NOTE", "REV"}))
        << cardAfter;
    EXPECT_NE(cardAfter.find("NOTE:Старый знакомый\\, с 2001 года\r\n"), std::string::npos)
        << cardAfter;

    // The place, the further phone and the organisation edited in the memo and the note go
    // back to their own properties.
    memo[1] = Cp("Место: Зал 2");
    note[1] = Cp("Организация: Копыта и рога");
    note[2] = Cp("Телефон: +7 900 444-44-44");
    note.push_back(Cp("Дописано в конце"));
    const SyncReport r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Server.Changed + r.Contacts.Server.Changed, 2u);
    eventAfter = Call("GET", calendar_ + "weekly-1.ics").Body;
    cardAfter = Call("GET", book_ + "card-1.vcf").Body;
    EXPECT_NE(eventAfter.find("LOCATION:Зал 2\r\n"), std::string::npos) << eventAfter;
    EXPECT_EQ(eventAfter.find("Место"), std::string::npos) << eventAfter;
    EXPECT_NE(cardAfter.find("ORG:Копыта и рога\r\n"), std::string::npos) << cardAfter;
    EXPECT_NE(cardAfter.find("TEL;TYPE=HOME:+7 900 444-44-44\r\n"), std::string::npos) << cardAfter;
    EXPECT_EQ(LinesExcept(cardAfter, {"NOTE", "REV", "ORG", "TEL;TYPE=HOME"}),
              LinesExcept(cardBefore, {"NOTE", "REV", "ORG", "TEL;TYPE=HOME"}))
        << cardAfter;
    EXPECT_NE(cardAfter.find("PHOTO"), std::string::npos) << "a line added after the phone "
                                                              "replaced the card:\n" << cardAfter;
    EXPECT_EQ(ServerEvents(), EventSet(local.Events));

    // Every other field, the card's in two runs (a record with nothing left as it was is
    // another record): each goes to its own property, and nothing else changes.
    Event& e = local.Events[0];
    e.Name = Cp("Планёрка отдела");
    e.Remind = 1;
    e.Done = 1;
    Contact& c = local.Contacts[0];
    c.Surname = Cp("Петрова");
    c.FirstName = Cp("Анна");
    c.Patronymic = Cp("Ивановна");
    c.Date = MakeEvent("", "", 8, 0).Date;
    c.Category = kBusinessCategory;
    const std::string eventBefore3 = eventAfter, cardBefore3 = cardAfter;
    Run(local, dir_.Path());
    c.Address = Cp("Москва, ул. Тверская, 1");
    c.Tel1 = "+7 900 555-55-55";
    c.Tel2 = "+7 900 666-66-66";
    c.Email = "anna@example.org";
    c.URL = "https://example.org/anna";
    EXPECT_EQ(Run(local, dir_.Path()).Contacts.Server.Changed, 1u);
    eventAfter = Call("GET", calendar_ + "weekly-1.ics").Body;
    cardAfter = Call("GET", book_ + "card-1.vcf").Body;
    const std::vector<std::string> eventFields = {
        "SUMMARY", "DTSTAMP", "LAST-MODIFIED", "SEQUENCE", "STATUS", "CATEGORIES", "BEGIN:VALARM",
        "END:VALARM", "ACTION", "TRIGGER", "DESCRIPTION"};
    EXPECT_EQ(LinesExcept(eventAfter, eventFields), LinesExcept(eventBefore3, eventFields))
        << eventAfter;
    EXPECT_NE(eventAfter.find("SUMMARY:Планёрка отдела\r\n"), std::string::npos) << eventAfter;
    const std::vector<std::string> cardFields = {
        "N", "FN", "BDAY", "ADR", "EMAIL", "URL", "CATEGORIES", "REV", "TEL;TYPE=CELL",
        "TEL;TYPE=WORK,VOICE"};
    EXPECT_EQ(LinesExcept(cardAfter, cardFields), LinesExcept(cardBefore3, cardFields))
        << cardAfter;
    for (const char* line : {"TEL;TYPE=CELL:+7 900 555-55-55\r\n",
                             "TEL;TYPE=WORK,VOICE:+7 900 666-66-66\r\n", "N:Петрова;Анна;Ивановна"}) {
        EXPECT_NE(cardAfter.find(line), std::string::npos) << line << " missing:\n" << cardAfter;
    }
    EXPECT_EQ(ServerEvents(), EventSet(local.Events));
}

// A weekly event in its own zone, moved here: the start stays in that zone, the end keeps the
// length, the cancelled occurrence moves with the series, and the item is marked as a newer
// version (DTSTAMP renewed, SEQUENCE up).
TEST_P(SyncTest, AMovedSeriesKeepsItsZoneAndExceptions) {
    const std::string event =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//RU\r\nBEGIN:VTIMEZONE\r\n"
        "TZID:Europe/Moscow\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0300\r\n"
        "TZOFFSETTO:+0300\r\nTZNAME:MSK\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\n"
        "UID:weekly-2\r\nDTSTAMP:20260301T000000Z\r\nSEQUENCE:2\r\n"
        "DTSTART;TZID=Europe/Moscow:20260302T100000\r\nDTEND;TZID=Europe/Moscow:20260302T110000\r\n"
        "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEXDATE;TZID=Europe/Moscow:20260309T100000\r\n"
        "SUMMARY:Планёрка\r\nLOCATION:Переговорная 5\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    ASSERT_LT(Call("PUT", calendar_ + "weekly-2.ics", event, {"Content-Type: text/calendar"}).Status, 300);
    Local local;
    Run(local, dir_.Path());
    ASSERT_EQ(local.Events.Count(), 1u);
    const std::string before = Call("GET", calendar_ + "weekly-2.ics").Body;
    const TimeParts time = DecodeTime(local.Events[0].Time);
    local.Events[0].Time = EncodeTime(time.hour + 2, time.minute + 30);  // 12:30 in Moscow
    const SyncReport r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Server.Changed, 1u);
    const std::string after = Call("GET", calendar_ + "weekly-2.ics").Body;
    for (const char* line : {"DTSTART;TZID=Europe/Moscow:20260302T123000\r\n",
                             "DTEND;TZID=Europe/Moscow:20260302T133000\r\n",
                             "EXDATE;TZID=Europe/Moscow:20260309T123000\r\n", "SEQUENCE:3\r\n"}) {
        EXPECT_NE(after.find(line), std::string::npos) << line << " missing:\n" << after;
    }
    EXPECT_EQ(after.find("DTSTAMP:20260301T000000Z"), std::string::npos) << after;
    const std::vector<std::string> moved = {"DTSTART;TZID=Europe/Moscow", "DTEND", "EXDATE",
                                            "DTSTAMP", "SEQUENCE", "LAST-MODIFIED"};
    EXPECT_EQ(LinesExcept(after, moved), LinesExcept(before, moved)) << after;
}

// Changed on both sides: the server's version replaces the record, ours is kept beside it and
// uploaded. Deleted on the server but changed here: kept, with the change.
TEST_P(SyncTest, ConflictsKeepBothVersions) {
    Local local;
    local.Events.Append(MakeEvent("Встреча", "", 10, 12));
    local.Events.Append(MakeEvent("Тренировка", "", 11, 19));
    local.Contacts.Add(MakeContact("Соколов", "s@example.org"));
    Run(local, dir_.Path());

    const std::string meeting = Find(calendar_, "Встреча");
    std::string text = Call("GET", meeting).Body;
    text.replace(text.find("SUMMARY:Встреча"), std::string("SUMMARY:Встреча").size(),
                 "SUMMARY:Встреча перенесена");
    ASSERT_LT(Call("PUT", meeting, text, {"Content-Type: text/calendar"}).Status, 300);
    ASSERT_LT(Call("DELETE", Find(calendar_, "Тренировка")).Status, 300);
    const std::string card = Find(book_, "Соколов");
    text = Call("GET", card).Body;
    text.replace(text.find("s@example.org"), std::string("s@example.org").size(), "там@пример.рф");
    ASSERT_LT(Call("PUT", card, text, {"Content-Type: text/vcard"}).Status, 300);

    local.Events[0].Name = Cp("Встреча в офисе");
    local.Events[1].Memo = {Cp("Бассейн")};
    local.Contacts[0].Email = Cp("здесь@пример.рф");

    const SyncReport r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Conflicts, 1u);
    EXPECT_EQ(r.Contacts.Conflicts, 1u);
    std::set<std::string> names;
    for (const Event& e : local.Events) names.insert(Cp1251ToUtf8(e.Name));
    EXPECT_EQ(names, (std::set<std::string>{"Встреча перенесена",
                                            std::string("Встреча в офисе") + kConflictSuffix,
                                            "Тренировка"}));
    ASSERT_EQ(local.Contacts.Count(), 2u);
    std::set<std::string> emails;
    for (std::size_t i = 0; i < 2; ++i) emails.insert(Cp1251ToUtf8(local.Contacts[i].Email));
    EXPECT_EQ(emails, (std::set<std::string>{"там@пример.рф", "здесь@пример.рф"}));
    EXPECT_EQ(ServerEvents(), EventSet(local.Events));
    EXPECT_EQ(ServerContacts(), ContactSet(local.Contacts));
}

// Without its mapping (lost, damaged, stale) a sync compares by content: nothing is duplicated
// or deleted, and a record added meanwhile is uploaded once. Re-sorting changes nothing.
TEST_P(SyncTest, LostOrDamagedMappingNeitherDuplicatesNorDeletes) {
    PutEvent("other-1", "Планёрка");
    Local local;
    for (int day = 1; day <= 3; ++day)
        local.Events.Append(MakeEvent("Событие", "Описание", day, 8));
    local.Events.Append(MakeEvent("Событие", "Описание", 1, 8));  // an exact twin
    local.Contacts.Add(MakeContact("Орлова", "o@example.org"));
    Run(local, dir_.Path());
    const auto events = EventSet(local.Events);
    const std::string map = dir_.File(kMapFileName);

    local.Events.Reorder({4, 3, 2, 1, 0});
    SyncReport r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Local.Kept, 5u);
    EXPECT_EQ(saves_, 0);

    std::filesystem::remove(map);
    MapStatus status;
    r = Run(local, dir_.Path(), {}, &status);
    EXPECT_EQ(status, MapStatus::Missing);
    EXPECT_EQ(r.Events.Local.Kept, 5u);
    EXPECT_EQ(r.Contacts.Local.Kept, 1u);

    std::string bytes = testing::FileContents(map);
    bytes[bytes.size() / 2] ^= 1;
    testing::WriteFileContents(map, bytes);
    local.Events.Append(MakeEvent("Новое", "", 20, 20));
    r = Run(local, dir_.Path(), {}, &status);
    EXPECT_EQ(status, MapStatus::Damaged);
    EXPECT_EQ(r.Events.Server.Added, 1u);
    EXPECT_EQ(r.Events.Local.Added + r.Events.Local.Deleted + r.Events.Server.Deleted, 0u);
    EXPECT_EQ(ServerEvents(), EventSet(local.Events));
    EXPECT_EQ(EventSet(local.Events).size(), events.size() + 1);

    // A mapping older than the data files (the program stopped between writing them): the
    // other device's change, which the files already hold, comes in once, even when nothing
    // shown is left to pair it by.
    const std::string stale = testing::FileContents(map);
    const std::string url = Find(calendar_, "Планёрка");
    std::string text = Call("GET", url).Body;
    text.replace(text.find("SUMMARY:Планёрка"), std::string("SUMMARY:Планёрка").size(),
                 "SUMMARY:Разбор полётов");
    for (int twice = 0; twice < 2; ++twice) text.replace(text.find("20260310T"), 9, "20260311T");
    ASSERT_LT(Call("PUT", url, text, {"Content-Type: text/calendar"}).Status, 300);
    r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Local.Changed, 1u);
    testing::WriteFileContents(map, stale);
    r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Local.Added + r.Events.Server.Added + r.Events.Conflicts, 0u);
    EXPECT_EQ(local.Events.Count(), events.size() + 1);
    EXPECT_EQ(ServerEvents(), EventSet(local.Events));
}

// More new items than one multiget asks for (the other device wrote them straight into the
// server's folder): each comes once, with what Pomix does not show kept on the server.
TEST_P(SyncTest, ManyNewItemsComeOnce) {
    const bool git = GetParam().Name == "xandikos";
    const std::string root = Env(git ? "POMIX_TEST_XANDIKOS_DIR" : "POMIX_TEST_RADICALE_DIR");
    if (root.empty()) GTEST_SKIP() << "the server's folder is not known";
    const std::string calendarDir = root + GetParam().CalendarHome + calendarName_ + "/",
                      bookDir = root + GetParam().BookHome + bookName_ + "/";
    constexpr int kMany = 230;
    for (int i = 0; i < kMany; ++i) {
        const std::string uid = "many-" + std::to_string(i), n = std::to_string(i);
        std::ofstream(calendarDir + uid + ".ics", std::ios::binary)
            << ForeignEvent(uid, ("Событие " + n).c_str());
        std::ofstream(bookDir + uid + ".vcf", std::ios::binary)
            << ForeignCard(uid, ("Фамилия" + n).c_str());
    }
    for (const std::string& dir : {calendarDir, bookDir}) {
        const std::string commit = "git -C '" + dir + "' -c user.name=t -c user.email=t@localhost ";
        if (git) {
            ASSERT_EQ(std::system((commit + "add -A && " + commit + "commit -q -m many").c_str()),
                      0);
        }
    }
    Local local;
    local.Events.Append(MakeEvent("Своё", "", 3, 10));
    const SyncReport r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Local.Added, std::size_t{kMany});
    EXPECT_EQ(r.Contacts.Local.Added, std::size_t{kMany});
    EXPECT_EQ(local.Events.Count(), std::size_t{kMany} + 1);
    EXPECT_EQ(ServerEvents(), EventSet(local.Events));
    EXPECT_EQ(ServerContacts(), ContactSet(local.Contacts));
}

// A server that refuses (wrong password, an item changed between reading and sending)
// changes nothing here; the uploads beside the refused one go up, and the next run meets the
// other device's change as a conflict.
TEST_P(SyncTest, RefusalsChangeNothingLocally) {
    Local local;
    local.Events.Append(MakeEvent("Встреча", "", 10, 12));
    local.Contacts.Add(MakeContact("Соколов", "s@example.org"));
    Run(local, dir_.Path());

    if (GetParam().Name == "radicale") {  // Xandikos leaves logins to a proxy in front of it
        SyncOptions options{calendarName_, bookName_, {}};
        Local copy = local;
        try {
            Synchronize(Login("x7-not-it"), options, dir_.Path(), copy.Events, copy.Contacts,
                        [](const SyncReport&) { FAIL() << "nothing is to be saved"; });
            ADD_FAILURE() << "a wrong password was taken";
        } catch (const SyncError& e) {
            EXPECT_NE(std::string(e.what()).find("401"), std::string::npos) << e.what();
            EXPECT_EQ(e.Kind, SyncFailure::Refused);
            EXPECT_EQ(e.Status, 401);
            EXPECT_EQ(std::string(e.what()).find("x7-not-it"), std::string::npos);
        }
    }

    // The edit meets a newer item; the uploads beside it (several in flight at once) are
    // remembered as taken, so the next sync neither sends them twice nor loses one.
    local.Events[0].Name = Cp("Встреча в офисе");
    for (int i = 0; i < 6; ++i) local.Events.Append(MakeEvent("Новое", "", 20 + i, 9));
    local.Contacts.Add(MakeContact("Новиков", "n@example.org"));
    const Local before = local;
    const std::string url = Find(calendar_, "Встреча");
    const auto otherDevice = [&] {
        std::string text = Call("GET", url).Body;
        text.replace(text.find("SUMMARY:Встреча"), std::string("SUMMARY:Встреча").size(),
                     "SUMMARY:Встреча отменена");
        ASSERT_LT(Call("PUT", url, text, {"Content-Type: text/calendar"}).Status, 300);
    };
    const SyncReport first = Run(local, dir_.Path(), otherDevice);
    ASSERT_EQ(first.Notes.size(), 1u);
    EXPECT_NE(first.Notes[0].find("412"), std::string::npos) << first.Notes[0];
    EXPECT_EQ(first.Events.Server.Added, 6u);
    EXPECT_EQ(first.Events.Server.Changed, 0u);
    EXPECT_EQ(saves_, 0);
    EXPECT_EQ(EventSet(local.Events), EventSet(before.Events));

    const SyncReport r = Run(local, dir_.Path());
    EXPECT_EQ(r.Events.Conflicts, 1u);
    EXPECT_EQ(ServerEvents(), EventSet(local.Events));
    EXPECT_EQ(ServerContacts(), ContactSet(local.Contacts));
    EXPECT_EQ(local.Events.Count(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncTest,
                         ::testing::ValuesIn(Servers().empty() ? std::vector<Server>{Server{}}
                                                               : Servers()),
                         [](const auto& info) {
                             return info.param.Name.empty() ? std::string("none")
                                                            : info.param.Name;
                         });

// A server that cannot be reached or sends a cut-off answer changes nothing, and nothing
// unsafe is tried: plain http to another machine, credentials in the address.
TEST(SyncFailures, UnreachableMalformedOrUnsafeServerChangesNothing) {
    struct Case {
        std::string Url;
        const char* Expected;
        SyncFailure Kind;  // what a window tells the user in its language
    };
    std::vector<Case> cases = {
        {"http://calendar.example.org/", "Plain http", SyncFailure::Address},
        // Names that only look like loopback addresses can point anywhere.
        {"http://127.attacker.example/", "Plain http", SyncFailure::Address},
        {"http://127.0.0.1.attacker.example/", "Plain http", SyncFailure::Address},
        {"http://localhost.attacker.example/", "Plain http", SyncFailure::Address},
        {"https://user:secret@calendar.example.org/", "--user", SyncFailure::Address},
        {"ftp://calendar.example.org/", "https://", SyncFailure::Address},
    };
    if (!Env("POMIX_TEST_BROKEN_DAV").empty()) {
        cases.push_back({Env("POMIX_TEST_CLOSED_DAV"), "cannot be reached", SyncFailure::Unreachable});
        cases.push_back({Env("POMIX_TEST_BROKEN_DAV"), "malformed", SyncFailure::BadAnswer});
    }
    for (const Case& c : cases) {
        ScratchDir dir;
        Local local;
        local.Events.Append(MakeEvent("Встреча", "", 10, 12));
        try {
            Synchronize({c.Url, "user", "secret", false}, {}, dir.Path(), local.Events,
                        local.Contacts, [](const SyncReport&) { FAIL() << "saved"; });
            ADD_FAILURE() << c.Url << " was synced";
        } catch (const SyncError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
            EXPECT_EQ(e.Kind, c.Kind) << e.what();
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
        }
        EXPECT_EQ(local.Events.Count(), 1u);
        EXPECT_FALSE(std::filesystem::exists(dir.File(kMapFileName))) << c.Url;
    }
}

// How answers are read: a property counts only under a 2xx propstat, whichever comes first in
// it; item text comes whole, as character data, references or CDATA; anything not a whole,
// plain multistatus is refused.
TEST(MultiStatusAnswers, ReadWholeOrRefused) {
    const std::string head = "<?xml version=\"1.0\"?>";
    const std::string open = "<D:multistatus xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">";
    const auto response = [](const std::string& inner) {
        return "<D:response><D:href>/c/a.ics</D:href>" + inner + "</D:response>";
    };
    const std::string found = "<D:status>HTTP/1.1 200 OK</D:status>";
    const std::string missing = "<D:status>HTTP/1.1 404 Not Found</D:status>";
    struct Case {
        std::string Answer;
        const char* Refusal;  // nullptr: read
        std::string ETag, Data;
    };
    const std::vector<Case> cases = {
        {head + open + response("<D:propstat>" + found + "<D:prop><D:getetag>\"1\"</D:getetag>"
                                "<C:calendar-data><![CDATA[A&B]]>&#13;\n</C:calendar-data>"
                                "</D:prop></D:propstat><D:propstat><D:prop><D:getetag>\"2\""
                                "</D:getetag></D:prop>" + missing + "</D:propstat>") +
             "</D:multistatus>",
         nullptr, "\"1\"", "A&B\r\n"},
        {head + open + response("<D:propstat><D:prop><D:getetag>\"3\"</D:getetag></D:prop>" +
                                found + "</D:propstat>") + "</D:multistatus>",
         nullptr, "\"3\"", ""},
        {head + open + response("") , "well-formed", "", ""},
        {head + "<!DOCTYPE D:multistatus [<!ENTITY e \"x\">]>" + open +
             response("<D:propstat>" + found + "<D:prop><D:getetag>&e;</D:getetag></D:prop>"
                      "</D:propstat>") + "</D:multistatus>",
         "DOCTYPE", "", ""},
        {head + open + response("<D:propstat>" + found + "<D:prop><D:getetag>\"1&#13;&#10;X: 1\""
                                "</D:getetag></D:prop></D:propstat>") + "</D:multistatus>",
         "control characters", "", ""},
        {head + open + "<D:response><D:href>/c/a&#10;.ics</D:href></D:response></D:multistatus>",
         "control characters", "", ""},
        {head + "<D:error xmlns:D=\"DAV:\"/>", "no multistatus", "", ""},
        {head + open + "<D:response><D:status>HTTP/1.1 200 OK</D:status></D:response>"
                       "</D:multistatus>",
         "without href", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer.substr(0, 160));
        try {
            const MultiStatus ms = ParseMultiStatus(c.Answer);
            EXPECT_EQ(c.Refusal, nullptr) << "read";
            ASSERT_EQ(ms.Resources.size(), 1u);
            EXPECT_EQ(ms.Resources[0].Href, "/c/a.ics");
            EXPECT_EQ(ms.Resources[0].ETag, c.ETag);
            EXPECT_EQ(ms.Resources[0].Data, c.Data);
        } catch (const SyncError& e) {
            ASSERT_NE(c.Refusal, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.Refusal), std::string::npos) << e.what();
            EXPECT_EQ(e.Kind, SyncFailure::BadAnswer);
        }
    }
}

// The misbehaving server of misbehaving_dav.py: each test has a folder of its own there, made
// to misbehave in one way by its mode.
class OddServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string odd = Env("POMIX_TEST_ODD_DAV");
        if (odd.empty()) {
            if (Env("CI") == "true") FAIL() << "the misbehaving server is not running under CI";
            GTEST_SKIP() << "run this test through sync/tests/dav_servers.sh";
        }
        static int counter = 0;
        session_ = "s" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        base_ = odd + session_ + "/";
        dir_ = std::make_unique<ScratchDir>();  // the last session's mapping would lead there
    }

    void Mode(const char* mode) { ASSERT_EQ(Call("POST", Env("POMIX_TEST_ODD_DAV") + "_mode/" + session_, mode).Status, 204); }
    std::string Log() { return Call("GET", Env("POMIX_TEST_ODD_DAV") + "_log/" + session_).Body; }
    std::size_t Uploads() {
        const std::string log = Log();
        std::size_t n = 0;
        for (std::size_t at = 0; (at = log.find("PUT ", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    void Put(const std::string& name, const std::string& text) {
        ASSERT_LT(Call("PUT", base_ + name, text).Status, 300);
    }

    SyncReport Run(Local& local, std::chrono::seconds timeout = std::chrono::seconds(60)) {
        SyncOptions options{"cal", "book", {}};
        options.Timeout = timeout;
        saves_ = 0;
        return Synchronize({base_, "user", "secret", false}, options, dir_->Path(), local.Events,
                           local.Contacts, [&](const SyncReport&) { ++saves_; });
    }

    // A run that must fail, leaving the data and the mapping as they were.
    SyncError Failed(Local& local, std::chrono::seconds timeout = std::chrono::seconds(60)) {
        const std::string map = dir_->File(kMapFileName);
        const std::string before =
            std::filesystem::exists(map) ? testing::FileContents(map) : std::string();
        const Local copy = local;
        try {
            Run(local, timeout);
        } catch (const SyncError& e) {
            EXPECT_EQ(saves_, 0);
            EXPECT_EQ(EventSet(local.Events), EventSet(copy.Events));
            EXPECT_EQ(before, std::filesystem::exists(map) ? testing::FileContents(map)
                                                           : std::string());
            return e;
        }
        ADD_FAILURE() << "the run succeeded";
        return SyncError("");
    }

    std::string session_, base_;
    int saves_ = 0;
    std::unique_ptr<ScratchDir> dir_;
};

std::string PlainEvent(const std::string& uid, const std::string& summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other device//RU\r\nBEGIN:VEVENT\r\nUID:" +
           uid + "\r\nDTSTAMP:20260301T000000Z\r\nDTSTART:20260310T090000\r\n"
           "DTEND:20260310T100000\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// A text node past libxml2's default limit is read whole; an item past the item limit is named
// and left alone on both sides, and the items beside it still come.
TEST_F(OddServerTest, HugeTextIsReadWholeAndAnOversizedItemIsNamed) {
    Local local;
    for (int day = 1; day <= 5; ++day) local.Events.Append(MakeEvent("Своё", "", day, 8));
    Run(local);
    Put("cal/new.ics", PlainEvent("new", "Новое"));  // the listing is read again
    Mode("bigprop");
    SyncReport r = Run(local);
    EXPECT_EQ(r.Events.Local.Deleted, 0u);
    EXPECT_EQ(local.Events.Count(), 6u);

    Mode("ok");
    Put("cal/big.ics", PlainEvent("big", std::string(10 << 20, 'a')));
    std::string photo = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:photo\r\nN:Фото;;;;\r\nFN:Фото\r\n"
                        "PHOTO;ENCODING=b;TYPE=JPEG:";
    for (int i = 0; i < (8 << 20) / 76; ++i) photo += std::string(75, 'Q') + "\r\n ";
    Put("book/photo.vcf", photo + "Q\r\nEND:VCARD\r\n");
    Put("book/small.vcf", ForeignCard("small", "Малый"));
    Put("cal/after.ics", PlainEvent("after", "После"));
    r = Run(local);
    EXPECT_EQ(r.Events.Local.Added, 1u);
    EXPECT_EQ(r.Contacts.Local.Added, 1u);
    EXPECT_EQ(r.Events.Skipped + r.Contacts.Skipped, 2u);
    std::string notes;
    for (const std::string& n : r.Notes) notes += n + "\n";
    EXPECT_NE(notes.find("big.ics"), std::string::npos) << notes;
    EXPECT_NE(notes.find("photo.vcf"), std::string::npos) << notes;
    EXPECT_EQ(Call("GET", base_ + "book/photo.vcf").Body.size(), photo.size() + 14);
}

// An answer that does not account for each item asked for, or that declares entities, fails
// the run before anything changes.
TEST_F(OddServerTest, AnswersThatLeaveItemsOutOrDeclareEntitiesChangeNothing) {
    struct Case {
        const char* Mode;
        const char* Expected;
    };
    for (const Case& c : {Case{"omit", "new.ics"}, Case{"entity", "DOCTYPE"}}) {
        SCOPED_TRACE(c.Mode);
        SetUp();
        Local local;
        local.Events.Append(MakeEvent("Своё", "", 1, 8));
        local.Events.Append(MakeEvent("Ещё", "", 2, 8));
        Run(local);
        Put("cal/new.ics", PlainEvent("new", "Новое"));
        Mode(c.Mode);
        local.Events[0].Name = Cp("Изменено");
        const SyncError e = Failed(local);
        EXPECT_EQ(e.Kind, SyncFailure::BadAnswer) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
        EXPECT_EQ(Uploads(), 3u) << "the first run's two and the other device's one";
    }
}

// An item listed but not received is read at the next run, the collection unchanged meanwhile.
TEST_F(OddServerTest, AnItemNotReceivedIsReadNextTime) {
    Local local;
    Run(local);
    Put("cal/a.ics", PlainEvent("a", "Первое"));
    Put("cal/b.ics", PlainEvent("b", "Второе"));
    Mode("missing");
    EXPECT_EQ(Run(local).Events.Local.Added, 1u);
    Mode("ok");
    EXPECT_EQ(Run(local).Events.Local.Added, 1u);
    EXPECT_EQ(local.Events.Count(), 2u);
}

// Without ETags to trust, the server's content decides: an edit here is no conflict, and a
// deletion here is no change there to keep.
TEST_F(OddServerTest, MissingOrUnstableETagsGiveNoConflict) {
    for (const char* mode : {"noetag", "unstable"}) {
        SCOPED_TRACE(mode);
        SetUp();
        Mode(mode);
        Local local;
        local.Events.Append(MakeEvent("Встреча", "", 10, 12));
        local.Events.Append(MakeEvent("Обед", "", 11, 13));
        Run(local);
        local.Events[0].Name = Cp("Встреча в офисе");
        EventList kept;  // "Обед" deleted here
        kept.Append(local.Events[0]);
        local.Events = kept;
        const SyncReport r = Run(local);
        EXPECT_EQ(r.Events.Conflicts, 0u);
        EXPECT_EQ(r.Events.Server.Changed, 1u);
        EXPECT_EQ(r.Events.Server.Deleted, 1u);
        EXPECT_EQ(local.Events.Count(), 1u);
        EXPECT_EQ(Uploads(), 3u) << "two new items and one edit, no copy";
    }
}

// A server's header injected through an ETag, a trickling server, a wrong password: each ends
// the run with its own message, nothing sent and nothing changed.
TEST_F(OddServerTest, HostileOrSlowServersEndTheRunSafely) {
    Local local;
    local.Events.Append(MakeEvent("Встреча", "", 10, 12));
    Run(local);
    local.Events[0].Name = Cp("Встреча в офисе");
    Put("cal/new.ics", PlainEvent("new", "Новое"));
    Mode("crlf");
    SyncError e = Failed(local);
    EXPECT_EQ(e.Kind, SyncFailure::BadAnswer) << e.what();
    EXPECT_EQ(Log().find("injected"), std::string::npos);

    Mode("trickle");
    e = Failed(local, std::chrono::seconds(2));
    EXPECT_NE(std::string(e.what()).find("time limit"), std::string::npos) << e.what();

    SetUp();  // a first setup with a wrong password
    Mode("auth");
    e = Failed(local);
    EXPECT_EQ(e.Status, 401) << e.what();
    EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
}

// A refused upload is named with the server's reason and kept here for the next run; the
// uploads beside it still go up. A timed event goes up with an end, which strict servers need.
TEST_F(OddServerTest, ARefusedUploadIsNamedAndTheRestGoUp) {
    Mode("strict");
    Local local;
    local.Events.Append(MakeEvent("Встреча", "", 10, 12));
    local.Events.Append(MakeEvent("REFUSE-ME", "", 11, 12));
    local.Events.Append(MakeEvent("Обед", "", 12, 13));
    const SyncReport r = Run(local);
    EXPECT_EQ(r.Events.Server.Added, 2u);
    EXPECT_EQ(r.Events.Refused, 1u);
    ASSERT_EQ(r.Notes.size(), 1u);
    EXPECT_NE(r.Notes[0].find("REFUSE-ME"), std::string::npos) << r.Notes[0];
    EXPECT_NE(r.Notes[0].find("refuses"), std::string::npos) << r.Notes[0];
    EXPECT_EQ(local.Events.Count(), 3u);

    // A failure that is no refusal of one item ends the run, saying what was recorded of
    // the uploads the server took meanwhile.
    local.Events.Append(MakeEvent("Ужин", "", 14, 19));
    local.Events.Append(MakeEvent("FAIL-ME", "", 15, 9));
    try {
        Run(local);
        ADD_FAILURE() << "a failed upload was taken";
    } catch (const SyncError& e) {
        EXPECT_NE(std::string(e.what()).find("500"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("recorded in Sync.map"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(saves_, 0);

    Mode("ok");
    EXPECT_EQ(Run(local).Events.Server.Added, 2u);
}

}  // namespace
}  // namespace pomix::sync
