// The page's requests to the local service. Replies are always read as JSON;
// a reply that is not JSON fails with the reader's own message.

export const REQUEST_FAILED = "Запрос не удался.";
export const INCOMPLETE_REPLY = "Сервер вернул неполный ответ.";
export const TEXTURE_FAILED = "Не удалось загрузить текстуру.";

export function isObject(value) {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// The message of a reply whose status is not a success.
export function failureText(reply) {
  const text = isObject(reply) && typeof reply.error === "string" ? reply.error : "";
  return text || REQUEST_FAILED;
}

// `token` is the launcher page's desktop token, or empty on the site page.
export function createRequests(window, token) {
  // GET, or POST with `body` written as JSON; the reply's JSON or a thrown error.
  async function api(path, body) {
    const headers = {};
    if (token) headers["X-Corvantis"] = token;
    const init = { method: "GET", headers };
    if (body !== undefined) {
      init.method = "POST";
      headers["Content-Type"] = "application/json";
      init.body = JSON.stringify(body);
    }
    const response = await window.fetch(path, init);
    const reply = await response.json();
    if (!response.ok) throw new Error(failureText(reply));
    return reply;
  }

  // The player's "skin" or "cape" as an image bitmap.
  async function texture(kind) {
    const response = await window.fetch(`/api/desktop/profile/${kind}`, {
      headers: { "X-Corvantis": token },
    });
    if (!response.ok) throw new Error(TEXTURE_FAILED);
    // Bytes that are not an image fail with the same text as a failed download.
    return window.createImageBitmap(await response.blob()).catch(() => {
      throw new Error(TEXTURE_FAILED);
    });
  }

  return { api, texture };
}
