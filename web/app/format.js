// Numbers and dates as the page writes them, in the Russian locale: a decimal
// comma and grouped thousands.

const oneDecimal = new Intl.NumberFormat("ru", { minimumFractionDigits: 1, maximumFractionDigits: 1 });
const shortNumber = new Intl.NumberFormat("ru", { maximumFractionDigits: 1 });
const memoryNumber = new Intl.NumberFormat("ru", { maximumFractionDigits: 3 });
const dateTime = new Intl.DateTimeFormat("ru-RU", { dateStyle: "medium", timeStyle: "short" });

// Received and total bytes of a download in decimal megabytes.
export const sizeText = (download) =>
  `${oneDecimal.format(download.received / 1e6)} / ${oneDecimal.format(download.total / 1e6)} МБ`;

export function speedText(bytesPerSecond) {
  if (bytesPerSecond >= 1e6) return `${shortNumber.format(bytesPerSecond / 1e6)} МБ/с`;
  return `${shortNumber.format(bytesPerSecond / 1000)} КБ/с`;
}

export const memoryText = (megabytes) => `${memoryNumber.format(megabytes / 1024)} ГБ`;

// A time in seconds since 1970 as shown and as an ISO time; a value that is not
// a finite number has no time.
export function dateLabel(seconds) {
  const date = new Date(Number.isFinite(seconds) ? seconds * 1000 : NaN);
  if (Number.isNaN(date.getTime())) return { text: "Нет данных", iso: null };
  return { text: dateTime.format(date), iso: date.toISOString() };
}
