// The stand-in page: the same invoke(cmd, args) as the real page, and a form
// that draws one chart with it.
export function invoke(cmd, args = {}) {
  return window.webkit.messageHandlers.ipc.postMessage({ cmd, args }).then((text) => JSON.parse(text));
}
window.invoke = invoke;

const $ = (id) => document.getElementById(id);
$("chart").addEventListener("submit", async (event) => {
  event.preventDefault();
  $("error").textContent = "";
  try {
    const answer = await invoke("natal_chart", {
      input: {
        name: $("name").value, date: $("date").value, time: $("time").value, place: $("place").value,
        country: null, lat: Number($("lat").value), lon: Number($("lon").value),
        zone: $("zone").value || null, offsetSeconds: null, houseSystem: "placidus", theme: "tellavor",
      },
    });
    $("svg").innerHTML = answer.svg;
  } catch (e) {
    $("error").textContent = e.message;
  }
});
