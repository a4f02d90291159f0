#pragma once
// What the player reads when a transfer to or from a server fails: one text
// for each way the HTTP client's calls end that a player can meet, and for
// the certificates it could not load.

namespace cloud::transport_texts {

// {} is the server's host name as it stands in the address.
inline constexpr char kRefused[] = "Сервер {} не принимает соединения.";
inline constexpr char kReset[] = "Соединение с сервером {} прервалось.";
inline constexpr char kHostNotFound[] = "Сервер {} не найден. Проверьте подключение к интернету.";
// The second {} is the client's time limit in seconds.
inline constexpr char kTimedOut[] = "Сервер {} не успел передать ответ за {} с.";
inline constexpr char kUntrustedCertificate[] =
    "Сервер {} предъявил сертификат, которому нельзя доверять.";
inline constexpr char kWrongHostCertificate[] = "Сертификат сервера не соответствует адресу {}.";
// The second {} is how many of the announced bytes did not arrive.
inline constexpr char kCutShortBy[] = "Ответ сервера {} оборвался: не хватает {} байт.";
inline constexpr char kCutShort[] = "Ответ сервера {} оборвался.";
inline constexpr char kEmptyReply[] = "Сервер {} закрыл соединение, ничего не ответив.";
// The second {} is the largest reply the caller takes, in bytes.
inline constexpr char kTooLarge[] = "Ответ сервера {} больше допустимых {} байт.";
inline constexpr char kDiskWrite[] = "Не удалось записать полученные данные на диск.";
// The second {} is libcurl's result number, for whoever looks into it.
inline constexpr char kOther[] = "Не удалось связаться с сервером {} (код ошибки {}).";
// The certificates the client verifies servers against. {} is a file or
// folder, and OpenSSL's reason follows.
inline constexpr char kCertificatesUnreadable[] =
    "Не удалось загрузить сертификаты центров сертификации из {}";
inline constexpr char kNoCertificateStore[] = "Не удалось подготовить хранилище сертификатов.";
inline constexpr char kNoSystemCertificates[] =
    "Не удалось загрузить системные сертификаты центров сертификации.";
// A request header the launcher itself built badly; {} is its name.
inline constexpr char kBadHeader[] = "Недопустимый заголовок запроса «{}».";

}  // namespace cloud::transport_texts
