// The game's own picture saved as a PNG, as the desktop's screenshot key saves
// it: the canvas holds exactly the picture the game shows (320x200 in a round,
// the text screen's 640x400), never what the page draws over it. The file is
// named as the desktop names it, vostek-YYYY-MM-DD-HHMMSS.png.

export function pictureName(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `vostek-${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}-` +
         `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}.png`;
}

export function installPicture({ window, document, canvas, button, hooks }) {
  function save() {
    const name = pictureName(new Date());
    canvas.toBlob((blob) => {
      if (!blob) return;
      const link = document.createElement('a');
      link.href = window.URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      window.setTimeout(() => window.URL.revokeObjectURL(link.href), 60000);
      hooks.pictures.push(name);
    }, 'image/png');
  }
  button.addEventListener('click', () => {
    save();
    canvas.focus();
  });
  return { save };
}
