// The settings view: the install folder and the memory given to Minecraft.
import { makeElement, showMessage } from "./dom.js";
import { memoryText } from "./format.js";
import { isObject } from "./request.js";

const PRESET_GIGABYTES = [2, 4, 6, 8, 12, 16];

// The quick choices in megabytes: every preset the machine's memory holds.
export const memoryPresets = (maxMemory) =>
  PRESET_GIGABYTES.map((gigabytes) => 1024 * gigabytes).filter((megabytes) => megabytes <= maxMemory);

// The slider moves in 256 MB steps when both ends of the choice allow it.
export const memoryStep = (maxMemory, memory) => (maxMemory % 256 === 0 && memory % 256 === 0 ? "256" : "1");

// How much of the slider's track is filled, as a CSS length.
export const memoryFill = (value, min, max) => `${(100 * (value - min)) / Math.max(1, max - min)}%`;

// `refreshStatus()` asks for the status once the memory is saved.
export function createSettings({ byId, document, requests }, { refreshStatus }) {
  const slider = byId("memory");
  const presets = byId("memory-presets");
  const form = byId("settings-form");
  const message = byId("settings-message");

  // Fills the view from the first status of the page load.
  function init(settings, maxMemory, dataDirectory) {
    if (typeof dataDirectory === "string") byId("data-directory").textContent = dataDirectory;
    const memory = isObject(settings) ? settings.memory : undefined;
    if (Number.isFinite(maxMemory)) {
      slider.max = String(maxMemory);
      byId("memory-max").textContent = memoryText(maxMemory);
    }
    slider.step = memoryStep(maxMemory, memory);
    if (Number.isFinite(memory)) slider.value = String(memory);

    const buttons = memoryPresets(maxMemory).map((megabytes) => {
      const button = makeElement(document, "button", "memory-preset", memoryText(megabytes));
      button.type = "button";
      button.dataset.memory = String(megabytes);
      button.addEventListener("click", () => {
        slider.value = String(megabytes);
        renderSlider();
      });
      return button;
    });
    presets.replaceChildren(...buttons);
    renderSlider();
  }

  function renderSlider() {
    const value = Number(slider.value);
    const text = memoryText(value);
    byId("memory-value").textContent = text;
    slider.setAttribute("aria-valuetext", text);
    slider.style.setProperty("--memory-fill", memoryFill(value, Number(slider.min), Number(slider.max)));
    for (const preset of presets.children) {
      preset.setAttribute("aria-pressed", String(Number(preset.dataset.memory) === value));
    }
  }

  async function save(event) {
    event.preventDefault();
    const button = form.querySelector('button[type="submit"]');
    button.disabled = true;
    showMessage(message, "");
    try {
      await requests.api("/api/desktop/settings", { memory: Number(slider.value) });
      await refreshStatus();
      showMessage(message, "Настройки сохранены.");
    } catch (error) {
      showMessage(message, error.message, true);
    } finally {
      button.disabled = false;
    }
  }

  slider.addEventListener("input", renderSlider);
  form.addEventListener("submit", save);

  return { init };
}
